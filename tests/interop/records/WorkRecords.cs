// The work file's records as our writer names them, in the global namespace of whichever peer
// compiles them in (NrbfPeer.exe, Tarvisk.exe). Their names, member order and types are what the
// stream carries: change none of them without rewriting the fixtures.
using System;
using System.Collections.Generic;

[Serializable]
public struct Vector3_SS
{
    public float x, y, z;

    public Vector3_SS(float x, float y, float z)
    {
        this.x = x;
        this.y = y;
        this.z = z;
    }
}

[Serializable]
public class WorkData
{
    public List<SerializableReferencePath> refPathList;
    public List<SerializableAreaObject> areaObjectList;
    public List<SerializableCultivationObject> cultivationList;
    public List<SerializablePointObject> pointList;
    public List<SerializableExcludedArea> excludedList;
    public SerializableUtmObject utmObject;
    public SerializableMiscDetails miscDetails;
    public string appVersion;
    public int frameVersion;
}

[Serializable]
public class SerializableReferencePath
{
    public List<Vector3_SS> mainPath;
    public Vector3_SS markerAPoint;
    public Vector3_SS markerBPoint;
    public float offset;
    public string pathName;
}

[Serializable]
public class SerializableAreaObject
{
    public List<Vector3_SS> outlinePoints;
    public float area2DValue;
    public float area3DValue;
    public string name;
}

[Serializable]
public class SerializableCultivationObject
{
    public byte[] meshData;
    public float totalArea;
    public List<Vector3_SS> pathPoints;
}

[Serializable]
public class SerializablePointObject
{
    public Vector3_SS position;
    public string name;
}

[Serializable]
public class SerializableExcludedArea
{
    public List<Vector3_SS> points;
    public string name;
    public List<List<Vector3_SS>> holes;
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
