// The other side of our object stream reader and writer: .NET's own BinaryFormatter (on Mono).
//
//   NrbfPeer.exe write-fixtures DIR   writes the work and settings graphs below, and a canonical dump of
//                                     each file as BinaryFormatter reads it back (NAME.nrbf, NAME.txt)
//   NrbfPeer.exe dump FILE            reads FILE with BinaryFormatter and prints its canonical dump
//   NrbfPeer.exe reserialize IN OUT   reads IN and writes the graph it got to OUT
//
// The canonical dump has one line per value, "path = value": lists as a Count line and their items,
// floats as their bit patterns, text as printable ASCII with every other byte of its UTF-8 form as \xNN.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

// The work and settings records come from tests/interop/records; these are every other kind of
// value and array BinaryFormatter writes, for the reader's sake.
public enum Kind { None, Seeding, Spraying }

[Serializable]
public struct Pair
{
    public int a;
    public string b;
}

[Serializable]
public class Kinds
{
    public bool flag;
    public byte u8;
    public sbyte i8;
    public short i16;
    public ushort u16;
    public int i32;
    public uint u32;
    public long i64;
    public ulong u64;
    public float f32;
    public double f64;
    public char letter;
    public decimal amount;
    public DateTime when;
    public TimeSpan duration;
    public Kind kind;
    public object boxedInt;
    public object boxedPair;
    public object nothing;
    public Pair pair;
    public object[] objects;
    public string[] names;
    public char[] letters;
    public decimal[] amounts;
    public int[,] grid;
    public int[][] jagged;
    public Array offsets;
    public Array offsetGrid;
    public Pair[] pairs;
    public List<string> tags;
}

// Writes the platform vector under its own type, members x, y, z.
public class PlatformVector3Surrogate : ISerializationSurrogate
{
    public void GetObjectData(object obj, SerializationInfo info, StreamingContext context)
    {
        var v = (PeerPlatform.Vector3)obj;
        info.AddValue("x", v.x);
        info.AddValue("y", v.y);
        info.AddValue("z", v.z);
    }

    public object SetObjectData(object obj, SerializationInfo info, StreamingContext context, ISurrogateSelector selector)
    {
        return new PeerPlatform.Vector3(info.GetSingle("x"), info.GetSingle("y"), info.GetSingle("z"));
    }
}

public static class Graphs
{
    static Vector3_SS V(float x, float y, float z) { return new Vector3_SS(x, y, z); }
    static PeerPlatform.Vector3 P(float x, float y, float z) { return new PeerPlatform.Vector3(x, y, z); }

    static List<T> ListOf<T>(params T[] items)
    {
        var list = new List<T>();
        foreach (var item in items) list.Add(item);
        return list;
    }

    static byte[] MeshBytes(int count)
    {
        var bytes = new byte[count];
        for (int i = 0; i < count; ++i) bytes[i] = (byte)(i * 37 + 11);
        return bytes;
    }

    public static WorkData Work()
    {
        var w = new WorkData();
        w.refPathList = ListOf(
            new SerializableReferencePath {
                mainPath = ListOf(V(0, 0, 0), V(5, 0, 50.25f), V(10, 0, 100.5f)),
                markerAPoint = V(0, 0, 0), markerBPoint = V(10, 0, 100.5f),
                offset = 1.5f, pathName = "Kamień" },
            new SerializableReferencePath {
                mainPath = new List<Vector3_SS>(),
                markerAPoint = V(-1, 0.5f, 2), markerBPoint = V(3, 0, 4),
                offset = -0.25f, pathName = string.Concat(Enumerable.Repeat("Ścieżka ", 20)) });
        w.areaObjectList = ListOf(new SerializableAreaObject {
            outlinePoints = ListOf(V(0, -0.05f, 0), V(100, -0.05f, 0), V(100, -0.05f, 100), V(0, -0.05f, 100)),
            area2DValue = 10000f, area3DValue = 10000.5f, name = "Pole 1" });
        w.cultivationList = ListOf(
            new SerializableCultivationObject {
                meshData = MeshBytes(40), totalArea = 12.5f,
                pathPoints = ListOf(V(1, 0.05f, 1), V(2, 0.05f, 2), V(3, 0.05f, 3), V(4, 0.05f, 4), V(5, 0.05f, 5)) },
            new SerializableCultivationObject { meshData = null, totalArea = 0f, pathPoints = new List<Vector3_SS>() });
        // A list that was cleared keeps its capacity: a long run of nulls after the live items.
        w.pointList = new List<SerializablePointObject>();
        for (int i = 0; i < 300; ++i) w.pointList.Add(new SerializablePointObject());
        w.pointList.Clear();
        w.pointList.Add(new SerializablePointObject { position = V(1, 2, 3), name = "Studnia" });
        w.pointList.Add(new SerializablePointObject { position = V(-4, 0, 7.75f), name = null });
        w.excludedList = ListOf(new SerializableExcludedArea {
            points = ListOf(V(10, 0.06f, 10), V(20, 0.06f, 10), V(15, 0.06f, 20)),
            name = "Oczko",
            holes = ListOf(ListOf(V(14, 0.06f, 12), V(16, 0.06f, 12), V(15, 0.06f, 14)), new List<Vector3_SS>()) });
        w.utmObject = new SerializableUtmObject { UtmZone = 34, EZero = 500000.25, NZero = 5800000.5 };
        w.miscDetails = new SerializableMiscDetails {
            distanceTraveled = 1234.5f, efficientWorkTime = 3600f, efficientCultivationTime = 1800.25f, totalWorkTime = 4000f };
        w.appVersion = "2.3.0";
        w.frameVersion = 1;
        return w;
    }

    static WorkConfiguration DefaultConfiguration()
    {
        var c = new WorkConfiguration {
            name = "default", antennaHeight = 5f, antennaOffset = 1f, wheelBase = 2.5f, workingWidth = 6f,
            coulterNumber = 8, actuatorType = 0, vehicleType = 0, actuatorOffset = 1.8f, actuatorShift = 0f,
            jointOffset = 1f, overlayWidth = 0f, sectionSensitivity = 100, relayOpenOnActive = false,
            imuRollOffset = 0f, camHorizontalFlip = false, camVerticalFlip = false,
            sectionsWidth = new List<float>(), steerMap = null, veltBoxMac = null,
            steerAheadFactor = 0, steerAggressivenessFactor = 0 };
        for (int i = 0; i < 8; ++i) c.sectionsWidth.Add(0.75f);
        return c;
    }

    public static PersistentSettings Settings()
    {
        var tractor = DefaultConfiguration();
        tractor.name = "Ciągnik 2";
        tractor.workingWidth = 3f;
        tractor.coulterNumber = 2;
        tractor.actuatorType = 1;
        tractor.sectionsWidth = ListOf(1.25f, 1.75f);
        tractor.steerMap = new int[] { -900, -450, -100, 0, 100, 450, 900, 1200, -1200 };
        tractor.veltBoxMac = "00:1A:7D:DA:71:13";
        tractor.relayOpenOnActive = true;
        tractor.steerAheadFactor = 3;
        tractor.steerAggressivenessFactor = -2;
        // A copy shares the steer map with its original.
        var copy = tractor.Copy();
        copy.name = tractor.name + " kopia";
        return new PersistentSettings {
            backendIp = "127.0.0.1", autosaveTime = 300f, countryCode = "pl-PL", appVersion = "2.3.0",
            workConfigName = "Ciągnik 2", rtkAddress = "caster.example.net", rtkPort = "2101",
            rtkUserName = "", rtkPassword = "", rtkMountPoint = "",
            touchSound = 1f, sectionStateSound = 0.5f, vehicleView = 1, steeringStanleyWeight = 0f,
            UiDownscaleLevel = 4, allowStagingVersionEnabled = false, telemetryActive = true,
            settingsPassword = null,
            workConfigs = ListOf(DefaultConfiguration(), tractor, copy) };
    }

    public static Kinds AllKinds()
    {
        var offsets = Array.CreateInstance(typeof(int), new[] { 3 }, new[] { 5 });
        offsets.SetValue(50, 5);
        offsets.SetValue(60, 6);
        offsets.SetValue(70, 7);
        var offsetGrid = Array.CreateInstance(typeof(double), new[] { 2, 2 }, new[] { 1, -1 });
        offsetGrid.SetValue(0.5, 1, -1);
        offsetGrid.SetValue(-0.5, 2, 0);
        var four = "cztery";
        return new Kinds {
            flag = true, u8 = 200, i8 = -5, i16 = -30000, u16 = 60000, i32 = -123456, u32 = 4000000000u,
            i64 = -9000000000000000000L, u64 = 18000000000000000000UL, f32 = -0.0f, f64 = Math.PI,
            letter = 'ą', amount = 12.50m, when = new DateTime(2024, 5, 17, 6, 30, 0, DateTimeKind.Utc),
            duration = TimeSpan.FromMinutes(95), kind = Kind.Spraying,
            boxedInt = 42, boxedPair = new Pair { a = 1, b = "jeden" }, nothing = null,
            pair = new Pair { a = 2, b = "dwa" },
            objects = new object[] { 7, "siedem", null, null, new Pair { a = 3, b = null }, new int[] { 1, 2 }, 2.5 },
            names = new string[] { "a", null, "b", "a" },
            letters = "Łódź".ToCharArray(),
            amounts = new decimal[] { 1.5m, -0.001m },
            grid = new int[,] { { 1, 2, 3 }, { 4, 5, 6 } },
            jagged = new int[][] { new int[] { 1 }, null, new int[] { 2, 3 } },
            offsets = offsets, offsetGrid = offsetGrid,
            pairs = new Pair[] { new Pair { a = 4, b = four }, new Pair { a = 5, b = four } },
            tags = ListOf("x", "y") };
    }

    public static Legacy.WorkData LegacyWork()
    {
        var w = new Legacy.WorkData();
        w.refPathList = ListOf(new Legacy.SerializableReferencePath {
            mainPath = ListOf(P(0, 0, 0), P(0, 0, 20)), markerAPoint = P(0, 0, 0), markerBPoint = P(0, 0, 20),
            offset = 0f, pathName = "ref_line_1" });
        w.areaObjectList = ListOf(new Legacy.SerializableAreaObject {
            outlinePoints = ListOf(P(0, 0, 0), P(50, 0, 0), P(50, 0, 50)), area2DValue = 1250f, area3DValue = 1250f,
            name = "area_1" });
        w.cultivationList = new List<Legacy.SerializableCultivationObject>();
        w.pointList = ListOf(
            new Legacy.SerializablePointObject { position = P(7, 0, 8), name = "point_1" },
            null,
            new Legacy.SerializablePointObject { position = P(9, 0, 10), name = "point_3" });
        w.fieldName = "Działka 12";
        w.utmObject = new Legacy.SerializableUtmObject { UtmZone = 33, EZero = 412345.5, NZero = 5712345.25 };
        w.miscDetails = new Legacy.SerializableMiscDetails { distanceTraveled = 10f };
        w.appVersion = "1.0.7";
        return w;
    }

    public static Legacy.PersistentSettings LegacySettings()
    {
        var c = new Legacy.WorkConfiguration {
            name = "default", antennaHeight = 4.5f, antennaOffset = 1f, wheelBase = 2.5f, workingWidth = 6f,
            coulterNumber = 2, actuatorType = 0, vehicleType = 1, actuatorOffset = 1.8f,
            sectionsWidth = ListOf(3f, 3f), steerMap = ListOf(-300, 0, 300) };
        return new Legacy.PersistentSettings {
            backendIp = "192.168.4.1", autosaveTime = 120f, countryCode = "en-US", appVersion = "1.0.7",
            workConfigName = "default", touchSound = 0.25f, sectionStateSound = 0.5f, vehicleView = 0,
            oldLanguage = "polski", workConfigs = ListOf(c) };
    }
}

public static class Peer
{
    static IFormatter Formatter()
    {
        var selector = new SurrogateSelector();
        selector.AddSurrogate(typeof(PeerPlatform.Vector3), new StreamingContext(StreamingContextStates.All),
                              new PlatformVector3Surrogate());
        return new BinaryFormatter { SurrogateSelector = selector };
    }

    static void Write(string path, object graph)
    {
        using (var stream = File.Create(path)) Formatter().Serialize(stream, graph);
    }

    static object Read(string path)
    {
        using (var stream = File.OpenRead(path)) return Formatter().Deserialize(stream);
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

    static string Primitive(object o)
    {
        if (o is bool) return "bool " + ((bool)o ? "true" : "false");
        if (o is byte) return "u8 " + o;
        if (o is sbyte) return "i8 " + o;
        if (o is short) return "i16 " + o;
        if (o is ushort) return "u16 " + o;
        if (o is int) return "i32 " + o;
        if (o is uint) return "u32 " + o;
        if (o is long) return "i64 " + o;
        if (o is ulong) return "u64 " + o;
        if (o is float) return "f32 " + Bits((float)o);
        if (o is double) return "f64 " + Bits((double)o);
        if (o is char) return "char " + (int)(char)o;
        if (o is decimal) return "dec " + ((decimal)o).ToString(System.Globalization.CultureInfo.InvariantCulture);
        if (o is DateTime) return "dt " + ((DateTime)o).ToBinary();
        if (o is TimeSpan) return "ts " + ((TimeSpan)o).Ticks;
        return null;
    }

    static void Dump(TextWriter w, string path, object o)
    {
        if (o == null) { w.WriteLine(path + " = null"); return; }
        var type = o.GetType();
        var primitive = Primitive(o);
        if (primitive != null) { w.WriteLine(path + " = " + primitive); return; }
        if (o is string) { w.WriteLine(path + " = str " + Text((string)o)); return; }
        if (o is byte[]) {
            var bytes = (byte[])o;
            w.WriteLine(path + " = u8[" + bytes.Length + "] " + string.Concat(bytes.Select(b => b.ToString("x2"))));
            return;
        }
        if (type.IsArray && type.GetElementType().IsValueType
            && Primitive(Activator.CreateInstance(type.GetElementType())) != null) {
            var array = (Array)o;
            var items = array.Cast<object>().Select(e => Primitive(e).Split(' ')[1]);
            var tag = Primitive(Activator.CreateInstance(type.GetElementType())).Split(' ')[0];
            w.WriteLine(path + " = " + tag + "[" + array.Length + "] " + string.Join(",", items));
            return;
        }
        if (type.IsGenericType && type.GetGenericTypeDefinition() == typeof(List<>)) {
            var list = (IList)o;
            w.WriteLine(path + ".Count = " + list.Count);
            for (int i = 0; i < list.Count; ++i) Dump(w, path + "[" + i + "]", list[i]);
            return;
        }
        if (type.IsArray) {
            var array = (Array)o;
            w.WriteLine(path + ".Length = " + array.Length);
            for (int i = 0; i < array.Length; ++i) Dump(w, path + "[" + i + "]", array.GetValue(i));
            return;
        }
        w.WriteLine(path + " = " + type.Name);
        var fields = type.GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic)
                         .OrderBy(f => f.MetadataToken);
        foreach (var field in fields) Dump(w, path + "." + field.Name, field.GetValue(o));
    }

    static string DumpText(object graph)
    {
        var w = new StringWriter { NewLine = "\n" };
        Dump(w, "root", graph);
        return w.ToString();
    }

    public static int Main(string[] args)
    {
        try {
            if (args.Length == 2 && args[0] == "write-fixtures") {
                var graphs = new Dictionary<string, object> {
                    { "work", Graphs.Work() }, { "settings", Graphs.Settings() },
                    { "legacy-work", Graphs.LegacyWork() }, { "legacy-settings", Graphs.LegacySettings() },
                    { "kinds", Graphs.AllKinds() } };
                foreach (var entry in graphs) {
                    var file = Path.Combine(args[1], entry.Key + ".nrbf");
                    Write(file, entry.Value);
                    File.WriteAllText(Path.Combine(args[1], entry.Key + ".txt"), DumpText(Read(file)));
                }
                return 0;
            }
            if (args.Length == 2 && args[0] == "dump") {
                Console.Out.Write(DumpText(Read(args[1])));
                return 0;
            }
            if (args.Length == 3 && args[0] == "reserialize") {
                Write(args[2], Read(args[1]));
                return 0;
            }
            Console.Error.WriteLine("usage: NrbfPeer.exe write-fixtures DIR | dump FILE | reserialize IN OUT");
            return 2;
        } catch (Exception e) {
            Console.Error.WriteLine(e.GetType().Name + ": " + e.Message);
            return 1;
        }
    }
}
