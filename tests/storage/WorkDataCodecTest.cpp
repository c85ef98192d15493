#include "StorageTestWorks.h"

#include "engine/io/TempDirectory.h"
#include "engine/log/LogCapture.h"
#include "engine/nrbf/NrbfArray.h"
#include "engine/nrbf/NrbfClass.h"
#include "engine/nrbf/NrbfError.h"
#include "engine/nrbf/NrbfList.h"
#include "engine/nrbf/NrbfReader.h"
#include "engine/nrbf/NrbfWriter.h"
#include "storage/BinarySerializer.h"
#include "storage/SerializationSurrogates.h"
#include "storage/WorkDataReader.h"
#include "storage/WorkDataWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

namespace tarvisk::testing {
namespace {

using engine::NrbfArray;
using engine::NrbfClass;
using engine::NrbfError;
using engine::NrbfList;
using engine::NrbfPrimitiveType;
using engine::NrbfReader;
using engine::NrbfTypeInfo;
using engine::NrbfValue;
using engine::NrbfWriter;
using engine::Vector3;

// Works whose streams exercise every sharing rule of the reference writer: the empty string and
// the zero-length arrays of each element type are one object each, met again right after the
// previous lookup or after others.
std::vector<std::pair<std::string, WorkData>> Works() {
    std::vector<std::pair<std::string, WorkData>> works;
    works.push_back({"nothing", WorkData{}});
    works.push_back({"sample", SampleWork()});
    WorkData empties;
    empties.refPathList = std::vector<SerializableReferencePath>{{std::vector<Vector3>{}, {}, {}, 0, ""},
                                                                  {std::vector<Vector3>{}, {}, {}, 0, ""},
                                                                  {std::nullopt, {}, {}, 0, std::nullopt}};
    empties.areaObjectList = std::vector<SerializableAreaObject>{};
    empties.cultivationList = std::vector<SerializableCultivationObject>{{std::vector<std::uint8_t>{}, 0, std::vector<Vector3>{}},
                                                                         {std::vector<std::uint8_t>{}, 0, std::vector<Vector3>{}}};
    empties.pointList = std::vector<SerializablePointObject>{};
    empties.excludedList = std::vector<SerializableExcludedArea>{
        {std::vector<Vector3>{}, "", std::vector<std::vector<Vector3>>{}},
        {std::vector<Vector3>{}, "", std::vector<std::vector<Vector3>>{{}, {}, {{1, 2, 3}}}}};
    empties.appVersion = "";
    works.push_back({"empties", empties});
    works.push_back({"generation", GenerationWork(7)});
    WorkData legacy = SampleWork();
    legacy.frameVersion = 0;
    legacy.miscDetails.reset();
    legacy.utmObject.reset();
    works.push_back({"no origin", legacy});
    return works;
}

TEST(WorkDataWriter, WritesWhatTheEngineWriterWritesForTheSameGraph) {
    for (const auto& [name, work] : Works()) {
        EXPECT_EQ(WorkDataWriter::Write(work), NrbfWriter::Write(WorkGraph(work))) << name;
    }
}

TEST(WorkDataWriter, ChunkSizeDoesNotChangeTheStream) {
    const WorkData work = GenerationWork(3);
    const std::vector<std::uint8_t> whole = WorkDataWriter::Write(work);
    for (std::size_t chunk : {std::size_t{1}, std::size_t{64}, std::size_t{1000}, std::size_t{1} << 20}) {
        std::vector<std::uint8_t> pieces;
        std::size_t calls = 0;
        WorkDataWriter::Write(
            work,
            [&](std::span<const std::uint8_t> piece) {
                ++calls;
                pieces.insert(pieces.end(), piece.begin(), piece.end());
            },
            chunk);
        EXPECT_EQ(pieces, whole) << chunk;
        if (chunk < 1000) {
            EXPECT_GT(calls, whole.size() / 1000) << chunk;
        }
    }
}

TEST(WorkDataWriter, MonoWritesTheSameBytesForTheSampleWork) {
    // tests/data/storage/work.twd was written by BinaryFormatter from the same graph.
    EXPECT_EQ(WorkDataWriter::Write(SampleWork()), ReadBytes(StorageFixture("work.twd")));
}

TEST(WorkDataWriter, AFailingSinkAbandonsTheWrite) {
    std::size_t calls = 0;
    auto failing = [&](std::span<const std::uint8_t>) {
        if (++calls == 2) throw std::runtime_error("disk full");
    };
    EXPECT_THROW(WorkDataWriter::Write(GenerationWork(1), failing, 64), std::runtime_error);
    EXPECT_EQ(calls, 2u);
}

TEST(WorkDataReader, ReadsBackEveryWorkExactly) {
    for (const auto& [name, work] : Works()) {
        WorkData read = WorkDataReader::Read(WorkDataWriter::Write(work));
        EXPECT_EQ(Stream(read), Stream(work)) << name;
        EXPECT_EQ(read, work) << name;
    }
}

TEST(WorkDataReader, ReadsTheMonoSampleWork) {
    WorkData work = WorkDataReader::Read(ReadBytes(StorageFixture("work.twd")));
    EXPECT_EQ(Stream(work), Stream(SampleWork()));
    ASSERT_TRUE(work.refPathList);
    EXPECT_EQ(work.refPathList->at(0).pathName, "Kamień");
    EXPECT_EQ(work.refPathList->at(1).pathName, "");
    EXPECT_FALSE(work.pointList->at(1).name);
    EXPECT_FALSE(work.cultivationList->at(1).meshData);
    EXPECT_EQ(work.cultivationList->at(2).meshData, std::vector<std::uint8_t>{});
    EXPECT_FALSE(work.cultivationList->at(2).pathPoints);
    EXPECT_EQ(work.excludedList->at(0).holes->size(), 2u);
}

TEST(WorkDataReader, ReadsAnOlderWritersWork) {
    // Another namespace, another vector type, no frameVersion, an extra member.
    WorkData work = WorkDataReader::Read(ReadBytes(StorageFixture("legacy.twd")));
    EXPECT_EQ(work.frameVersion, 0);
    EXPECT_EQ(work.appVersion, "1.0.7");
    ASSERT_TRUE(work.utmObject);
    EXPECT_EQ(*work.utmObject, (SerializableUtmObject{33, 412345.5, 5712345.25}));
    ASSERT_TRUE(work.refPathList && work.refPathList->size() == 1);
    EXPECT_EQ(work.refPathList->at(0).mainPath->size(), 10u);
    EXPECT_EQ(work.refPathList->at(0).markerBPoint.x, 11.5f);
    EXPECT_EQ(work.refPathList->at(0).markerBPoint.z, 35.25f);
    EXPECT_EQ(work.areaObjectList->at(0).outlinePoints->size(), 20u);
    EXPECT_EQ(work.pointList->at(1).position.z, 1200.0f);
    EXPECT_EQ(work.excludedList->at(0).holes->at(0).size(), 3u);
    EXPECT_EQ(work.miscDetails->distanceTraveled, 10.0f);
}

// A graph edited by hand: the sample work's graph with one change.
WorkData ReadEdited(const std::function<void(NrbfClass& root)>& edit) {
    NrbfValue root = WorkGraph(SampleWork());
    edit(*root.AsClass());
    return WorkDataReader::Read(NrbfWriter::Write(root));
}

NrbfClass& Item(NrbfClass& owner, const std::string& member, std::int32_t index) {
    return *NrbfList(*owner.Find(member)->AsClass()).At(index).AsClass();
}

TEST(WorkDataReader, IsTolerantOfOtherShapes) {
    // Null items carry nothing and are dropped.
    WorkData nullItems = ReadEdited([](NrbfClass& root) {
        NrbfList points(*root.Find("pointList")->AsClass());
        points.ItemsArray()->Elements()[0] = NrbfValue();
    });
    ASSERT_EQ(nullItems.pointList->size(), 1u);
    EXPECT_EQ(nullItems.pointList->at(0).position.z, 7.75f);

    // A list written as a plain array, and a missing member, which keeps its initial value.
    WorkData arrays = ReadEdited([](NrbfClass& root) {
        NrbfClass& path = Item(root, "refPathList", 0);
        std::vector<NrbfValue> items = NrbfList(*path.Find("mainPath")->AsClass()).Items();
        *path.Find("mainPath") = NrbfArray::Make(Vector3_SS::Type(), items);
        NrbfClass& area = Item(root, "areaObjectList", 0);
        area.Values().clear();
        auto stripped = std::make_shared<engine::NrbfClassInfo>(area.Info());
        stripped->members.clear();
        area = NrbfClass(stripped, {});
    });
    EXPECT_EQ(arrays.refPathList->at(0).mainPath, SampleWork().refPathList->at(0).mainPath);
    EXPECT_EQ(arrays.areaObjectList->at(0), SerializableAreaObject{});

    // Unknown members are skipped; a vector record may carry more than x, y, z.
    WorkData extra = ReadEdited([](NrbfClass& root) {
        root.Add("fieldName", NrbfTypeInfo::String(), "Działka");
        auto wide = NrbfClass::Make("Vector3", "Other, Version=1.0.0.0", true);
        wide->Add("w", NrbfTypeInfo::Primitive(NrbfPrimitiveType::Single), 9.0f)
            .Add("z", NrbfTypeInfo::Primitive(NrbfPrimitiveType::Single), 3.0f)
            .Add("y", NrbfTypeInfo::Primitive(NrbfPrimitiveType::Single), 2.0f)
            .Add("x", NrbfTypeInfo::Primitive(NrbfPrimitiveType::Single), 1.0f);
        *Item(root, "pointList", 1).Find("position") = wide;
    });
    EXPECT_EQ(extra.pointList->at(1).position.x, 1.0f);
    EXPECT_EQ(extra.pointList->at(1).position.z, 3.0f);
}

TEST(WorkDataReader, RefusesWhatIsNotAWork) {
    struct Case {
        std::string name;
        std::function<std::vector<std::uint8_t>()> bytes;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"another root", [] { return ReadBytes(StorageFixture("not-work.twd")); }, "not a WorkData record"},
        {"cut short", [] { return ReadBytes(StorageFixture("damaged.twd")); }, "ends early"},
        {"empty", [] { return std::vector<std::uint8_t>{}; }, "empty"},
        {"a list that is a number",
         [] {
             NrbfValue root = WorkGraph(SampleWork());
             *root.AsClass()->Find("pointList") = std::int32_t{5};
             return NrbfWriter::Write(root);
         },
         "pointList"},
        {"a vector list holding text",
         [] {
             NrbfValue root = WorkGraph(SampleWork());
             NrbfClass& path = Item(*root.AsClass(), "refPathList", 0);
             *path.Find("mainPath") = NrbfList::Make(NrbfTypeInfo::String(), {NrbfValue("x")});
             return NrbfWriter::Write(root);
         },
         "mainPath"},
    };
    for (const Case& c : cases) {
        try {
            WorkDataReader::Read(c.bytes());
            ADD_FAILURE() << c.name << ": read";
        } catch (const NrbfError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.name << ": " << error.what();
        }
    }
}

TEST(WorkDataReader, AMeshSharedByManyPassesIsRefusedNotCopiedOut) {
    std::vector<std::uint8_t> bytes = SharedMeshStream(100, std::size_t{1} << 20);
    ASSERT_LT(bytes.size(), std::size_t{2} << 20) << "one array in the stream";
    for (auto read : {std::function<void()>([&] { WorkDataReader::Read(bytes); }),
                      std::function<void()>([&] { NrbfReader::Read(bytes); })}) {
        try {
            read();
            ADD_FAILURE() << "read";
        } catch (const NrbfError& error) {
            EXPECT_NE(std::string(error.what()).find("shared objects would expand"), std::string::npos) << error.what();
        }
    }
    // A few passes sharing it read as before, each with its own copy.
    WorkData few = WorkDataReader::Read(SharedMeshStream(3, std::size_t{1} << 20));
    ASSERT_EQ(few.cultivationList->size(), 3u);
    for (const SerializableCultivationObject& pass : *few.cultivationList)
        EXPECT_EQ(pass.meshData, std::vector<std::uint8_t>(std::size_t{1} << 20, 0x5A));
}

TEST(WorkDataReader, AFileLargerThanTheCapIsRefusedWithoutReadingIt) {
    engine::TempDirectory dir("tarvisk-cap-");
    const std::filesystem::path file = dir.Resolve("huge.twd");
    WriteBytes(file, Stream(SampleWork()));
    std::filesystem::resize_file(file, WorkDataReader::kMaxFileBytes + 1);
    try {
        WorkDataReader::ReadFile(file);
        ADD_FAILURE() << "read";
    } catch (const NrbfError& error) {
        EXPECT_STREQ(error.what(), "work file larger than 256 MB");
    }
    engine::LogCapture log;
    EXPECT_FALSE(BinarySerializer::Load(file));
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back().text, "Failed to load main file " + file.string() + ": work file larger than 256 MB");
    EXPECT_EQ(std::filesystem::file_size(file), WorkDataReader::kMaxFileBytes + 1) << "left as it is";
}

TEST(WorkDataReader, DamagedBytesGiveAnErrorNeverACrash) {
    const std::vector<std::uint8_t> original = ReadBytes(StorageFixture("legacy.twd"));
    std::mt19937 random(5);
    std::uniform_int_distribution<std::size_t> where(0, original.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255), edits(1, 8);
    int read = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> bytes = original;
        for (int n = edits(random); n > 0; --n) bytes[where(random)] = static_cast<std::uint8_t>(byte(random));
        if (round % 7 == 0) bytes.resize(where(random));
        try {
            WorkDataReader::Read(bytes);
            ++read;
        } catch (const NrbfError&) {
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(read, 0);
}

TEST(SerializationSurrogates, WriteTheirMembersAndReadAnyRecordWithThem) {
    EXPECT_EQ(Vector3_SS::Read(Vector3_SS::Write({1, -2, 3.5f})), Vector3(1, -2, 3.5f));
    EXPECT_EQ(Vector2_SS::Read(Vector2_SS::Write({1, -2})), engine::Vector2(1, -2));
    EXPECT_EQ(Vector4_SS::Read(Vector4_SS::Write({1, 2, 3, 4})), engine::Vector4(1, 2, 3, 4));
    EXPECT_EQ(Color_SS::Read(Color_SS::Write({0.25f, 0.5f, 0.75f, 1})), engine::Color(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(Quaternion_SS::Read(Quaternion_SS::Write({0, 0.6f, 0, 0.8f})), engine::Quaternion(0, 0.6f, 0, 0.8f));
    const auto& members = Color_SS::Layout()->members;
    ASSERT_EQ(members.size(), 4u);
    EXPECT_EQ(members[0].name + members[1].name + members[2].name + members[3].name, "rgba");
    EXPECT_EQ(Vector3_SS::Layout()->name, "Vector3_SS");
    EXPECT_EQ(Vector3_SS::Layout()->libraryName, WorkRecordLibrary::name);
    // A record without the members, or with them of another type, is no vector.
    EXPECT_FALSE(Vector3_SS::Read(Vector2_SS::Write({1, 2})));
    auto doubles = NrbfClass::Make("Vector3d", "");
    for (const char* axis : {"x", "y", "z"}) doubles->Add(axis, NrbfTypeInfo::Primitive(NrbfPrimitiveType::Double), 1.0);
    EXPECT_FALSE(Vector3_SS::Read(NrbfValue(doubles)));
    EXPECT_FALSE(Vector3_SS::Read(NrbfValue()));
}

} // namespace
} // namespace tarvisk::testing
