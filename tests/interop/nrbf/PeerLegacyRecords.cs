// Record shapes of an older writer, in a library of their own: no frameVersion and no exclusion areas
// in a work, no caster fields in the settings, the steer map as a list, an extra member each, and the
// platform's own vector type written through a surrogate.
using System;
using System.Collections.Generic;
using PeerPlatform;

namespace Legacy
{
    [Serializable]
    public class WorkData
    {
        public List<SerializableReferencePath> refPathList;
        public List<SerializableAreaObject> areaObjectList;
        public List<SerializableCultivationObject> cultivationList;
        public List<SerializablePointObject> pointList;
        public string fieldName;
        public SerializableUtmObject utmObject;
        public SerializableMiscDetails miscDetails;
        public string appVersion;
    }

    [Serializable]
    public class SerializableReferencePath
    {
        public List<Vector3> mainPath;
        public Vector3 markerAPoint;
        public Vector3 markerBPoint;
        public float offset;
        public string pathName;
    }

    [Serializable]
    public class SerializableAreaObject
    {
        public List<Vector3> outlinePoints;
        public float area2DValue;
        public float area3DValue;
        public string name;
    }

    [Serializable]
    public class SerializableCultivationObject
    {
        public byte[] meshData;
        public float totalArea;
        public List<Vector3> pathPoints;
    }

    [Serializable]
    public class SerializablePointObject
    {
        public Vector3 position;
        public string name;
    }

    [Serializable]
    public class SerializableUtmObject
    {
        public int UtmZone;
        public double EZero;
        public double NZero;
    }

    [Serializable]
    public class SerializableMiscDetails
    {
        public float distanceTraveled;
        public float efficientWorkTime;
        public float efficientCultivationTime;
        public float totalWorkTime;
    }

    [Serializable]
    public class PersistentSettings
    {
        public string backendIp;
        public float autosaveTime;
        public string countryCode;
        public string appVersion;
        public string workConfigName;
        public float touchSound;
        public float sectionStateSound;
        public int vehicleView;
        public string oldLanguage;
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
        public List<float> sectionsWidth;
        public List<int> steerMap;
    }
}
