// The settings file as .NET's BinaryFormatter (on Mono) writes and reads it. Compiled as Tarvisk.exe,
// so that its records live in the library our writer names and BinaryFormatter resolves our files
// without any binder.
//
//   Tarvisk.exe write-fixtures DIR   writes the settings graphs below as DIR/NAME.dat
//   Tarvisk.exe dump FILE            reads FILE and prints it, one "path = value" line per field
//   Tarvisk.exe reserialize IN OUT   reads IN and writes the graph it got to OUT
//
// Dump values: text quoted, with every byte of its UTF-8 form outside printable ASCII (and \ and ")
// as \xNN; floats as "f" and their bit pattern in hexadecimal; arrays and lists of numbers in
// brackets; an array already printed as "same as PATH".
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

// The settings records, current and earlier, come from tests/interop/records.

// Not a settings record at all.
[Serializable]
public class WorkData
{
    public string appVersion;
    public int frameVersion;
}

public static class Graphs
{
    static List<T> ListOf<T>(params T[] items)
    {
        var list = new List<T>();
        foreach (var item in items) list.Add(item);
        return list;
    }

    public static WorkConfiguration DefaultConfiguration()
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

    static PersistentSettings Defaults()
    {
        return new PersistentSettings {
            backendIp = "127.0.0.1", autosaveTime = 300f, countryCode = "pl-PL", appVersion = "2.3.0",
            workConfigName = "default", rtkAddress = "", rtkPort = "", rtkUserName = "", rtkPassword = "",
            rtkMountPoint = "", touchSound = 1f, sectionStateSound = 0.5f, vehicleView = 0,
            steeringStanleyWeight = 0f, UiDownscaleLevel = 4, allowStagingVersionEnabled = false,
            telemetryActive = false, settingsPassword = null, workConfigs = ListOf(DefaultConfiguration()) };
    }

    // Every field away from its default, three configurations, one of them a copy that shares its
    // original's steer map.
    public static PersistentSettings Current()
    {
        var tractor = DefaultConfiguration();
        tractor.name = "Ciągnik 2";
        tractor.antennaHeight = 3.25f;
        tractor.antennaOffset = -0.4f;
        tractor.wheelBase = 2.875f;
        tractor.workingWidth = 3f;
        tractor.coulterNumber = 2;
        tractor.actuatorType = 1;
        tractor.vehicleType = 0;
        tractor.actuatorOffset = 2.2f;
        tractor.actuatorShift = 0.15f;
        tractor.jointOffset = 0.6f;
        tractor.overlayWidth = 0.1f;
        tractor.sectionSensitivity = 80;
        tractor.relayOpenOnActive = true;
        tractor.imuRollOffset = -1.375f;
        tractor.camHorizontalFlip = true;
        tractor.camVerticalFlip = true;
        tractor.sectionsWidth = ListOf(1.25f, 1.75f);
        tractor.steerMap = new int[] { -900, -450, -100, 0, 100, 450, 900, 1200, -1200 };
        tractor.veltBoxMac = "00:1A:7D:DA:71:13";
        tractor.steerAheadFactor = 3;
        tractor.steerAggressivenessFactor = -2;
        var copy = tractor.Copy();
        copy.name = "Ciągnik 2 kopia";
        copy.vehicleType = 1;
        copy.actuatorType = 2;
        var s = Defaults();
        s.backendIp = "192.168.4.1";
        s.autosaveTime = 120.5f;
        s.countryCode = "en-US";
        s.workConfigName = "Ciągnik 2";
        s.rtkAddress = "caster.example.net";
        s.rtkPort = "2101";
        s.rtkUserName = "rolnik";
        s.rtkMountPoint = "POZN_RTCM3";
        s.touchSound = 0.25f;
        s.sectionStateSound = 0.75f;
        s.vehicleView = 1;
        s.steeringStanleyWeight = 0.125f;
        s.UiDownscaleLevel = 6;
        s.allowStagingVersionEnabled = true;
        s.telemetryActive = true;
        s.settingsPassword = "03AC674216F3E15C761EE1A5E255F067953623C8B388B4459E13F978D7C846F4";
        s.workConfigs = ListOf(DefaultConfiguration(), tractor, copy);
        return s;
    }

    // What a release that kept the caster password in the file wrote.
    public static PersistentSettings ClearPassword()
    {
        var s = Defaults();
        s.appVersion = "2.1.4";
        s.rtkAddress = "caster.example.net";
        s.rtkPort = "2101";
        s.rtkUserName = "rolnik";
        s.rtkPassword = "tajne hasło #1";
        s.rtkMountPoint = "POZN_RTCM3";
        return s;
    }

    public static Legacy.PersistentSettings LegacySettings()
    {
        var sprayer = new Legacy.WorkConfiguration {
            name = "opryskiwacz", antennaHeight = 4.5f, antennaOffset = 1f, wheelBase = 2.5f, workingWidth = 12f,
            coulterNumber = 4, actuatorType = 0, vehicleType = 1, actuatorOffset = 1.8f,
            sectionsWidth = ListOf(3f, 3f, 3f, 3f), steerMap = ListOf(-300, 0, 300) };
        var seeder = new Legacy.WorkConfiguration {
            name = "siewnik", antennaHeight = 3f, antennaOffset = 0.5f, wheelBase = 2.4f, workingWidth = 4.5f,
            coulterNumber = 3, actuatorType = 1, vehicleType = 0, actuatorOffset = 2f,
            sectionsWidth = null, steerMap = null };
        return new Legacy.PersistentSettings {
            backendIp = "10.0.0.7", autosaveTime = 60f, countryCode = "en-US", appVersion = "1.0.7",
            workConfigName = "siewnik", touchSound = 0.5f, sectionStateSound = 0.25f, vehicleView = 1,
            oldLanguage = "polski", workConfigs = ListOf(sprayer, seeder) };
    }

    public static PersistentSettings UnknownConfigName()
    {
        var a = DefaultConfiguration();
        a.name = "Ursus";
        var b = DefaultConfiguration();
        b.name = "Zetor";
        var s = Defaults();
        s.workConfigName = "sprzedany";
        s.workConfigs = ListOf(a, b);
        return s;
    }

    public static PersistentSettings NoConfigurations()
    {
        var s = Defaults();
        s.workConfigs = null;
        return s;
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

    static string Text(string s)
    {
        var sb = new StringBuilder("\"");
        foreach (byte b in Encoding.UTF8.GetBytes(s)) {
            if (b >= 0x20 && b < 0x7f && b != '\\' && b != '"') sb.Append((char)b);
            else sb.AppendFormat("\\x{0:x2}", b);
        }
        return sb.Append('"').ToString();
    }

    static string Number(object o)
    {
        if (o is float) return "f" + BitConverter.ToUInt32(BitConverter.GetBytes((float)o), 0).ToString("x8");
        if (o is bool) return (bool)o ? "true" : "false";
        return Convert.ToString(o, System.Globalization.CultureInfo.InvariantCulture);
    }

    static void Dump(TextWriter w, string path, object o, Dictionary<object, string> seen)
    {
        if (o == null) { w.WriteLine(path + " = null"); return; }
        if (o is string) { w.WriteLine(path + " = " + Text((string)o)); return; }
        if (o.GetType().IsPrimitive) { w.WriteLine(path + " = " + Number(o)); return; }
        if (o is IList && !(o is IList<WorkConfiguration>) && !(o is IList<Legacy.WorkConfiguration>)) {
            string earlier;
            if (seen.TryGetValue(o, out earlier)) { w.WriteLine(path + " = same as " + earlier); return; }
            seen[o] = path;
            w.WriteLine(path + " = [" + string.Join(",", ((IList)o).Cast<object>().Select(Number)) + "]");
            return;
        }
        if (o is IList) {
            var list = (IList)o;
            w.WriteLine(path + ".Count = " + list.Count);
            for (int i = 0; i < list.Count; ++i) Dump(w, path + "[" + i + "]", list[i], seen);
            return;
        }
        w.WriteLine(path + " = " + o.GetType().Name);
        foreach (var field in o.GetType().GetFields(BindingFlags.Instance | BindingFlags.Public).OrderBy(f => f.MetadataToken))
            Dump(w, path + "." + field.Name, field.GetValue(o), seen);
    }

    public static int Main(string[] args)
    {
        try {
            if (args.Length == 2 && args[0] == "write-fixtures") {
                var graphs = new Dictionary<string, object> {
                    { "current", Graphs.Current() },
                    { "clear-password", Graphs.ClearPassword() },
                    { "legacy", Graphs.LegacySettings() },
                    { "unknown-config-name", Graphs.UnknownConfigName() },
                    { "no-configurations", Graphs.NoConfigurations() },
                    { "not-settings", new WorkData { appVersion = "2.3.0", frameVersion = 1 } } };
                foreach (var entry in graphs) Write(Path.Combine(args[1], entry.Key + ".dat"), entry.Value);
                return 0;
            }
            if (args.Length == 2 && args[0] == "dump") {
                var w = new StringWriter { NewLine = "\n" };
                Dump(w, "root", Read(args[1]), new Dictionary<object, string>());
                Console.Out.Write(w.ToString());
                return 0;
            }
            if (args.Length == 3 && args[0] == "reserialize") {
                Write(args[2], Read(args[1]));
                return 0;
            }
            Console.Error.WriteLine("usage: Tarvisk.exe write-fixtures DIR | dump FILE | reserialize IN OUT");
            return 2;
        } catch (Exception e) {
            Console.Error.WriteLine(e.GetType().Name + ": " + e.Message);
            return 1;
        }
    }
}
