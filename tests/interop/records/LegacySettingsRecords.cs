// An earlier release's settings records: no caster fields and nothing after vehicleView, a member
// since dropped, the steer map as a list.
using System;
using System.Collections.Generic;

namespace Legacy
{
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
