// Work records of an older writer, in a library of their own: no frameVersion and no exclusion areas,
// an extra member, and the platform's own vector type written through a surrogate. Its settings
// records and the work's grid origin and counters come from tests/interop/records, built into the
// same library.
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
}
