// The work file as .NET's BinaryFormatter (on Mono) writes and reads it. Compiled as Tarvisk.exe, so
// that its records live in the library our writer names and BinaryFormatter resolves our files
// without a binder.
//
//   Tarvisk.exe write-fixtures DIR   writes the fixtures of tests/data/storage
//   Tarvisk.exe write-work FILE      writes the sample work (the graph of StorageTestWorks.cpp)
//   Tarvisk.exe dump FILE            reads FILE and prints one "path = value" line per value
//   Tarvisk.exe reserialize IN OUT   reads IN and writes the graph it got to OUT
//
// Dump values: floats and doubles as their bit patterns, text as printable ASCII with every other
// byte of its UTF-8 form as \xNN, byte arrays in hexadecimal, lists as a Count line and their items.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

// The work records come from tests/interop/records. A settings file, for the tool's generic dump.
[Serializable]
public class PersistentSettings
{
    public string backendIp;
    public float autosaveTime;
    public string appVersion;
    public List<WorkConfiguration> workConfigs;
}

[Serializable]
public class WorkConfiguration
{
    public string name;
    public float workingWidth;
    public bool relayOpenOnActive;
    public List<float> sectionsWidth;
    public int[] steerMap;
    public string veltBoxMac;
}

// An older writer: another namespace and vector type, no frameVersion, one member more. Its grid
// origin and counters kept their shape and come from tests/interop/records.
namespace Legacy
{
    [Serializable]
    public struct Vector3
    {
        public float x, y, z;
    }

    [Serializable]
    public class WorkData
    {
        public List<SerializableReferencePath> refPathList;
        public List<SerializableAreaObject> areaObjectList;
        public List<SerializableCultivationObject> cultivationList;
        public List<SerializablePointObject> pointList;
        public List<SerializableExcludedArea> excludedList;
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
    public class SerializableExcludedArea
    {
        public List<Vector3> points;
        public string name;
        public List<List<Vector3>> holes;
    }
}

public static class Graphs
{
    static Vector3_SS V(float x, float y, float z) { return new Vector3_SS(x, y, z); }
    static Legacy.Vector3 L(float x, float y, float z) { return new Legacy.Vector3 { x = x, y = y, z = z }; }

    // A list whose capacity is its size, as our writer writes every list.
    static List<T> Exact<T>(params T[] items)
    {
        var list = new List<T>(items.Length);
        foreach (var item in items) list.Add(item);
        return list;
    }

    static void Put16(List<byte> bytes, int v) { bytes.Add((byte)v); bytes.Add((byte)(v >> 8)); }

    static ushort Quantise(float v, float min, float max)
    {
        float q = (v - min) / (max - min) * 65535.0f;
        if (!(q > 0.0f)) return 0;
        if (q >= 65535.0f) return 65535;
        return (ushort)q;
    }

    // Mesh data as the coverage record stores it: count, format 1, bounds, 16-bit positions.
    public static byte[] Mesh(float[][] vertices)
    {
        var bytes = new List<byte>(BitConverter.GetBytes((uint)vertices.Length));
        bytes.Add(1);
        if (vertices.Length == 0) return bytes.ToArray();
        var min = new float[3];
        var max = new float[3];
        for (int a = 0; a < 3; ++a) { min[a] = vertices[0][a] - 0.0005f; max[a] = vertices[0][a] + 0.0005f; }
        foreach (var v in vertices)
            for (int a = 0; a < 3; ++a) { if (v[a] < min[a]) min[a] = v[a]; if (v[a] > max[a]) max[a] = v[a]; }
        for (int a = 0; a < 3; ++a) { bytes.AddRange(BitConverter.GetBytes(min[a])); bytes.AddRange(BitConverter.GetBytes(max[a])); }
        foreach (var v in vertices)
            for (int a = 0; a < 3; ++a) Put16(bytes, Quantise(v[a], min[a], max[a]));
        return bytes.ToArray();
    }

    static float[][] Triangle()
    {
        return new[] { new[] { 0f, 0.05f, 0f }, new[] { 1f, 0.05f, 0f }, new[] { 0f, 0.05f, 1f } };
    }

    public static WorkData Sample()
    {
        return new WorkData {
            refPathList = Exact(
                new SerializableReferencePath {
                    mainPath = Exact(V(0, 0, 0), V(5, 0, 50.25f), V(10, 0, 100.5f)),
                    markerAPoint = V(0, 0, 0), markerBPoint = V(10, 0, 100.5f), offset = 1.5f, pathName = "Kamień" },
                new SerializableReferencePath {
                    mainPath = Exact<Vector3_SS>(), markerAPoint = V(-1, 0.5f, 2), markerBPoint = V(3, 0, 4),
                    offset = -0.25f, pathName = "" }),
            areaObjectList = Exact(new SerializableAreaObject {
                outlinePoints = Exact(V(0, -0.05f, 0), V(100, -0.05f, 0), V(100, -0.05f, 100), V(0, -0.05f, 100)),
                area2DValue = 10000f, area3DValue = 10000.5f, name = "Pole 1" }),
            cultivationList = Exact(
                new SerializableCultivationObject {
                    meshData = Mesh(Triangle()), totalArea = 0.5f,
                    pathPoints = Exact(V(1, 0, 1), V(2, 0, 2), V(3, 0, 3), V(4, 0, 4), V(5, 0, 5)) },
                new SerializableCultivationObject { meshData = null, totalArea = 0f, pathPoints = Exact<Vector3_SS>() },
                new SerializableCultivationObject { meshData = new byte[0], totalArea = 2.25f, pathPoints = null }),
            pointList = Exact(
                new SerializablePointObject { position = V(1, 2, 3), name = "Studnia" },
                new SerializablePointObject { position = V(-4, 0, 7.75f), name = null }),
            excludedList = Exact(new SerializableExcludedArea {
                points = Exact(V(10, 0.06f, 10), V(20, 0.06f, 10), V(15, 0.06f, 20)), name = "Oczko",
                holes = Exact(Exact(V(14, 0.06f, 12), V(16, 0.06f, 12), V(15, 0.06f, 14)), Exact<Vector3_SS>()) }),
            utmObject = new SerializableUtmObject { UtmZone = 34, EZero = 500000.25, NZero = 5800000.5 },
            miscDetails = new SerializableMiscDetails {
                distanceTraveled = 1234.5f, efficientWorkTime = 3600f, efficientCultivationTime = 1800.25f, totalWorkTime = 4000f },
            appVersion = "2.3.0",
            frameVersion = 1 };
    }

    static List<Legacy.Vector3> Line(int count, float x0, float z0)
    {
        var list = new List<Legacy.Vector3>();
        for (int i = 0; i < count; ++i) list.Add(L(x0 + i * 3.5f, 0.05f, z0 + i * 7.25f));
        return list;
    }

    // The shape of the migration count: 10 + 2 + 20 + 5 + 30 + 2 + 4 + 3 = 76 coordinates.
    public static Legacy.WorkData LegacyWork()
    {
        var mesh = new float[30][];
        for (int i = 0; i < 30; ++i) mesh[i] = new[] { 100f + i, 0.05f, -40f + 2 * i };
        return new Legacy.WorkData {
            refPathList = Exact(new Legacy.SerializableReferencePath {
                mainPath = Line(10, -20, -30), markerAPoint = L(-20, 0, -30), markerBPoint = L(11.5f, 0, 35.25f),
                offset = 0f, pathName = "ref_line_1" }),
            areaObjectList = Exact(new Legacy.SerializableAreaObject {
                outlinePoints = Line(20, 50, 60), area2DValue = 1250f, area3DValue = 1251f, name = "area_1" }),
            cultivationList = Exact(new Legacy.SerializableCultivationObject {
                meshData = Mesh(mesh), totalArea = 4321f, pathPoints = Line(5, 300, -200) }),
            pointList = Exact(
                new Legacy.SerializablePointObject { position = L(7, 0, 8), name = "point_1" },
                new Legacy.SerializablePointObject { position = L(-900, 1.5f, 1200), name = "point_2" }),
            excludedList = Exact(new Legacy.SerializableExcludedArea {
                points = Line(4, 10, 10), name = "excluded_1", holes = Exact(Line(3, 12, 12)) }),
            fieldName = "Działka 12",
            utmObject = new Legacy.SerializableUtmObject { UtmZone = 33, EZero = 412345.5, NZero = 5712345.25 },
            miscDetails = new Legacy.SerializableMiscDetails { distanceTraveled = 10f },
            appVersion = "1.0.7" };
    }

    public static PersistentSettings Settings()
    {
        return new PersistentSettings {
            backendIp = "127.0.0.1", autosaveTime = 0.1f, appVersion = null,
            workConfigs = Exact(new WorkConfiguration {
                name = "Ciągnik", workingWidth = 6f, relayOpenOnActive = true,
                sectionsWidth = Exact(1.25f, 1.75f, 3f), steerMap = new[] { -900, 0, 900 }, veltBoxMac = null }) };
    }
}

public static class Peer
{
    static void Write(string path, object graph)
    {
        using (var stream = File.Create(path)) new BinaryFormatter().Serialize(stream, graph);
    }

    static object Read(string path)
    {
        using (var stream = File.OpenRead(path)) return new BinaryFormatter().Deserialize(stream);
    }

    static string Bits(float f) { return BitConverter.ToUInt32(BitConverter.GetBytes(f), 0).ToString("x8"); }
    static string Bits(double d) { return BitConverter.ToUInt64(BitConverter.GetBytes(d), 0).ToString("x16"); }

    static string Text(string s)
    {
        var sb = new StringBuilder("\"");
        foreach (byte b in Encoding.UTF8.GetBytes(s)) {
            if (b >= 0x20 && b < 0x7f && b != '\\' && b != '"') sb.Append((char)b);
            else sb.AppendFormat("\\x{0:x2}", b);
        }
        return sb.Append('"').ToString();
    }

    static void Dump(TextWriter w, string path, object o)
    {
        if (o == null) { w.WriteLine(path + " = null"); return; }
        var type = o.GetType();
        if (o is float) { w.WriteLine(path + " = f32 " + Bits((float)o)); return; }
        if (o is double) { w.WriteLine(path + " = f64 " + Bits((double)o)); return; }
        if (o is int) { w.WriteLine(path + " = i32 " + o); return; }
        if (o is bool) { w.WriteLine(path + " = bool " + ((bool)o ? "true" : "false")); return; }
        if (o is string) { w.WriteLine(path + " = str " + Text((string)o)); return; }
        if (o is byte[]) {
            var bytes = (byte[])o;
            w.WriteLine(path + " = u8[" + bytes.Length + "] " + string.Concat(bytes.Select(b => b.ToString("x2"))));
            return;
        }
        if (o is int[]) { w.WriteLine(path + " = i32[] " + string.Join(",", (int[])o)); return; }
        if (type.IsGenericType && type.GetGenericTypeDefinition() == typeof(List<>)) {
            var list = (IList)o;
            w.WriteLine(path + ".Count = " + list.Count);
            for (int i = 0; i < list.Count; ++i) Dump(w, path + "[" + i + "]", list[i]);
            return;
        }
        w.WriteLine(path + " = " + type.Name);
        var fields = type.GetFields(BindingFlags.Instance | BindingFlags.Public).OrderBy(f => f.MetadataToken);
        foreach (var field in fields) Dump(w, path + "." + field.Name, field.GetValue(o));
    }

    public static int Main(string[] args)
    {
        try {
            if (args.Length == 2 && args[0] == "write-fixtures") {
                Write(Path.Combine(args[1], "work.twd"), Graphs.Sample());
                Write(Path.Combine(args[1], "legacy.twd"), Graphs.LegacyWork());
                Write(Path.Combine(args[1], "settings.dat"), Graphs.Settings());
                Write(Path.Combine(args[1], "not-work.twd"), Graphs.Settings());
                return 0;
            }
            if (args.Length == 2 && args[0] == "write-work") {
                Write(args[1], Graphs.Sample());
                return 0;
            }
            if (args.Length == 2 && args[0] == "dump") {
                var w = new StringWriter { NewLine = "\n" };
                Dump(w, "root", Read(args[1]));
                Console.Out.Write(w.ToString());
                return 0;
            }
            if (args.Length == 3 && args[0] == "reserialize") {
                Write(args[2], Read(args[1]));
                return 0;
            }
            Console.Error.WriteLine("usage: Tarvisk.exe write-fixtures DIR | write-work FILE | dump FILE | reserialize IN OUT");
            return 2;
        } catch (Exception e) {
            Console.Error.WriteLine(e.GetType().Name + ": " + e.Message);
            return 1;
        }
    }
}
