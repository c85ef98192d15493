// The settings file's records as our writer names them, in the global namespace of whichever peer
// compiles them in (NrbfPeer.exe, Tarvisk.exe). Their names, member order and types are what the
// stream carries: change none of them without rewriting the fixtures.
using System;
using System.Collections.Generic;

[Serializable]
public class PersistentSettings
{
    public string backendIp;
    public float autosaveTime;
    public string countryCode;
    public string appVersion;
    public string workConfigName;
    public string rtkAddress;
    public string rtkPort;
    public string rtkUserName;
    public string rtkPassword;
    public string rtkMountPoint;
    public float touchSound;
    public float sectionStateSound;
    public int vehicleView;
    public float steeringStanleyWeight;
    public int UiDownscaleLevel;
    public bool allowStagingVersionEnabled;
    public bool telemetryActive;
    public string settingsPassword;
    public List<WorkConfiguration> workConfigs;
}

[Serializable]
public class WorkConfiguration
{
    public string name;
    public float antennaHeight;
    public float antennaOffset;
    public float wheelBase;
    public float workingWidth;
    public int coulterNumber;
    public int actuatorType;
    public int vehicleType;
    public float actuatorOffset;
    public float actuatorShift;
    public float jointOffset;
    public float overlayWidth;
    public int sectionSensitivity;
    public bool relayOpenOnActive;
    public float imuRollOffset;
    public bool camHorizontalFlip;
    public bool camVerticalFlip;
    public List<float> sectionsWidth;
    public int[] steerMap;
    public string veltBoxMac;
    public int steerAheadFactor;
    public int steerAggressivenessFactor;

    public WorkConfiguration Copy()
    {
        var copy = (WorkConfiguration)MemberwiseClone();
        copy.sectionsWidth = new List<float>(sectionsWidth);
        return copy;
    }
}
