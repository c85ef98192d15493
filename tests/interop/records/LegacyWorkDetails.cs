// The parts of an older writer's work that every peer writes alike: its grid origin and counters,
// in the namespace of its records.
using System;

namespace Legacy
{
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
}
