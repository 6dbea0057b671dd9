// Raw file object (creation rules, short reads, 64-bit offsets over sparse
// files) and the text-lines file.
#include "RunWriter.h"
#include "datafiles/DataFileAccess.h"
#include "datafiles/RawFile.h"
#include "datafiles/TextLineFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace testrun;

TEST(RawFile, CreationRulesAndShortReads) {
    TempDir dir;
    const std::string path = dir.Path() + "/f.bin";
    CRawFile file;
    // With mode 0x40 a path that does not exist is refused; mode 0x1001 then creates it.
    EXPECT_EQ(file.Open(path.c_str(), 0x40), 0);
    ASSERT_EQ(file.Open(path.c_str(), 0x1001), 1);
    file.Write("abcdef", 6);
    file.Close();
    // A second Close on a file that is already closed must do no harm.
    file.Close();
    // Mode 0x3001 opens the existing file without truncating it, so the length stays 6 and writing
    // starts at byte 0, overwriting "ab".
    ASSERT_EQ(file.Open(path.c_str(), 0x3001), 1);
    EXPECT_EQ(file.Length(), 6);
    file.Write("XY", 2);
    file.Close();
    EXPECT_EQ(std::string(ReadBytes(path).data(), 6), "XYcdef");

    ASSERT_EQ(file.Open(path.c_str(), 0x40), 1);
    char buffer[68];
    std::memset(buffer, 'z', sizeof buffer);
    // A seek past the end, to 100 in a 6-byte file, makes Read return 0 and leave the buffer
    // untouched.
    file.Seek(100, 0, 0);
    EXPECT_EQ(file.Read(buffer, 68), 0u);
    EXPECT_EQ(buffer[0], 'z');
    file.Seek(4, 0, 0);
    // From offset 4 only 2 bytes remain, so the read is short and returns 2.
    EXPECT_EQ(file.Read(buffer, 68), 2u);
    EXPECT_EQ(file.Read(buffer, 0), 0u);
    file.Close();

    // Opening with 0x1001 again truncates the existing file to empty.
    ASSERT_EQ(file.Open(path.c_str(), 0x1001), 1);
    file.Close();
    EXPECT_TRUE(ReadBytes(path).empty());
    // A directory cannot be opened as a file.
    EXPECT_EQ(file.Open(dir.Path().c_str(), 0x40), 0);
}

// Parts written in one go land one after the other, past the system's limit
// of parts a write and with empty parts among them; a closed file refuses.
TEST(RawFile, PartsAreWrittenInOrder) {
    TempDir dir;
    const std::string path = dir.Path() + "/parts.bin";
    std::vector<std::string> texts;
    for (int i = 0; i < 2500; ++i)
        texts.push_back(i % 7 == 0 ? std::string() : std::to_string(i) + ",");
    std::vector<CRawFile::Part> parts;
    std::string expected;
    for (const std::string& text : texts) {
        parts.push_back(CRawFile::Part{text.data(), text.size()});
        expected += text;
    }
    CRawFile file;
    // The file is not open yet, so the write is refused.
    EXPECT_FALSE(file.WriteAllParts(parts.data(), static_cast<int>(parts.size())));
    ASSERT_EQ(file.Open(path.c_str(), 0x1001), 1);
    ASSERT_TRUE(file.WriteAllParts(parts.data(), static_cast<int>(parts.size())));
    // Zero parts succeed and write nothing.
    ASSERT_TRUE(file.WriteAllParts(parts.data(), 0));
    file.Close();
    const std::vector<char> bytes = ReadBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

// A run beyond 4 GiB, as a sparse file: only the blocks written use disk.
TEST(RawFile, SixtyFourBitOffsetsThroughTheAccessor) {
    TempDir dir;
    HalfChannelTable table;
    // (5 << 30) / 68 = 78951604, plus 3 gives 78951607. This fits an int, but times 68 the offset
    // is past 5 GiB.
    const std::int64_t sample = (std::int64_t(5) << 30) / 68 + 3; // past 5 GiB
    for (bool perCase : {false, true}) {
        SCOPED_TRACE(perCase);
        const OnlineLayout layout = OnlineLayout::FromUnits({2}, perCase);
        const std::string dataPath = dir.Path() + (perCase ? "/big.dat" : "/one.dat");
        const std::string file = perCase ? MakeCaseDataFileName(dataPath, 2, 0) : dataPath;
        const int fd = ::open(file.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // The file is sized to sample + 2 blocks, so indices 0 to sample+1 exist and sample+2 lies
        // past the end.
        ASSERT_EQ(::ftruncate(fd, (sample + 2) * 68), 0);
        CaseSampleBlock block{2, {}};
        block.fValues[9] = 42.0f;
        ASSERT_EQ(::pwrite(fd, &block, 68, sample * 68), 68);
        const CaseSampleBlock zeros{2, {}}; // a stored block of zeros, not a hole
        ASSERT_EQ(::pwrite(fd, &zeros, 68, (sample + 1) * 68), 68);
        ::close(fd);

        CRawFile raw;
        ASSERT_EQ(raw.Open(file.c_str(), 0x40), 1);
        const std::int64_t offset = sample * 68;
        // Seek takes the offset as low and high 32-bit halves and returns the low half of the new
        // position.
        EXPECT_EQ(raw.Seek(std::int32_t(offset & 0xFFFFFFFF), std::int32_t(offset >> 32), 0),
                  std::uint32_t(offset & 0xFFFFFFFF));
        CaseSampleBlock back{};
        EXPECT_EQ(raw.Read(&back, 68), 68u);
        EXPECT_EQ(back.fValues[9], 42.0f);
        raw.Close();

        // The accessor's sample index is an int; the offsets it makes are not.
        CDataFileAccess access(layout, table);
        float out[3];
        // Channel 2 * 16 + 9 = 41 is value 9 of unit 2's block.
        ASSERT_EQ(access.ReadChannelRange(dataPath, 2 * 16 + 9, int(sample), int(sample) + 2, out), 1);
        // The stored 42 reads back halved as 21.
        EXPECT_EQ(out[0], 21.0f);
        EXPECT_EQ(out[1], 0.0f);
        // Sample+2 lies past the end of the file, so its value is kNoValue. The block of zeros
        // before it reads as 0.0.
        EXPECT_EQ(out[2], kNoValue);
        if (perCase)
            ASSERT_EQ(
                access.WriteCaseChannelValue(dataPath, 2 * 16 + 9, int(sample) + 1, int(sample) + 1, 8.0f),
                1);
        else
            ASSERT_EQ(
                CDataFileAccess::WriteChannelValue(dataPath, int(sample) + 1, int(sample) + 1, 1, 0, 9, 8),
                1);
        access.ReadChannelRange(dataPath, 2 * 16 + 9, int(sample) + 1, int(sample) + 1, out);
        // The written 8 reads back halved, as 4.
        EXPECT_EQ(out[0], 4.0f);
        // The large file is removed before the next round.
        std::remove(file.c_str());
    }
}

TEST(TextLineFile, ColumnsEndWithTabsAndLinesWithCrLf) {
    TempDir dir;
    CTextLineFile table;
    table.SetLineCount(2);
    // Only two lines are set, so the third text is dropped.
    table.AppendColumn({"a", "b", "ignored"});
    table.AppendColumn({"1", "2"});
    table.AppendSeparator();
    table.Save(); // no file name: nothing written, lines unchanged
    // Each column ends with a tab, and the separator adds an empty column, which gives the second
    // trailing tab.
    EXPECT_EQ(table.Lines()[0], "a\t1\t\t");
    table.SetFileName(dir.Path() + "/t.xls");
    table.Save();
    const std::vector<char> bytes = ReadBytes(dir.Path() + "/t.xls");
    // On save, each line ends with CR LF.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "a\t1\t\t\r\nb\t2\t\t\r\n");
}
