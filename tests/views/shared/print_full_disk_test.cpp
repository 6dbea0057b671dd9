// Printing to a PDF file on a disk with no room left: the print fails
// instead of counting its pages, says which file, and leaves neither a
// cut-short PDF nor its temporary file; an older file of that name is kept.
#include "SmallDisk.h"
#include "views/ViewsTestSupport.h"

#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "views/curve/CurveViewWidget.h"
#include "views/table/TablePrinter.h"

#include <QPrinter>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

namespace {

// Lists the entry names of a folder in the order platform::ListFolder gives them; the checks below
// compare the result with fixed lists in that order.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const platform::FolderEntry& entry : platform::ListFolder(folder))
        names.push_back(entry.name);
    return names;
}

// Reads a whole file in binary mode, so an older PDF can be compared byte for byte with what is
// left after a failed print.
std::string Bytes(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

TEST(PrintFullDisk, APrintThatDoesNotFitFailsByNameAndKeepsTheOlderFile) {
    EnsureViewsTestApp();
    // A private disk of 1 << 20 = 1048576 bytes; where it cannot be mounted, the test is skipped,
    // not failed.
    SmallDisk disk(1 << 20);
    if (!disk.IsMounted())
        GTEST_SKIP() << "no private tmpfs here";
    TableGrid grid;
    // Fills 96 rows with text in column 1, which the table print lays out on the 3 pages expected
    // of it in the first pass.
    grid.Reset(96, 5);
    for (int r = 0; r < 96; ++r)
        grid.SetText(r, 1, "行" + std::to_string(r));
    QWidget window;
    CCurveViewWidget* view = CCurveViewWidget::Create(&window);
    CurveWorld world;
    world.measChanList = {0, 1};
    view->fillWorld = [&world](CurveWorld& w) { w = world; };
    window.resize(600, 400);
    view->resize(600, 400);
    window.show();
    const struct {
        const char* name;
        std::function<int(QPrinter&)> print;
        int printed; // pages, or 1 for the views
    } prints[] = {
        {"table.pdf", [&](QPrinter& printer) { return PrintTableGrid(grid, PageSetupValues{}, printer); }, 3},
        {"curve.pdf", [&](QPrinter& printer) { return CCurveViewWidget::PrintViews(printer, {}, {view}); },
         1},
    };
    // Each call makes a fresh high-resolution PDF printer aimed at a file on the small disk, runs
    // one print, and checks that the printer still names that file before passing back the print's
    // result.
    const auto print = [&](const char* name, const std::function<int(QPrinter&)>& run) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(disk.File(name)));
        const int result = run(printer);
        EXPECT_EQ(printer.outputFileName().toStdString(), disk.File(name)) << "the printer keeps its file";
        return result;
    };

    platform::MessageBoxRecorder boxes;
    std::vector<std::string> older;
    // With room on the disk each print succeeds, and its bytes are kept as the older file that the
    // failing pass must leave untouched.
    for (const auto& p : prints) {
        EXPECT_EQ(print(p.name, p.print), p.printed) << p.name;
        older.push_back(Bytes(disk.File(p.name)));
        EXPECT_EQ(older.back().substr(0, 5), "%PDF-") << p.name;
    }
    EXPECT_TRUE(boxes.Records().empty());
    EXPECT_EQ(Names(disk.File("")), (std::vector<std::string>{"curve.pdf", "table.pdf"}))
        << "nothing beside the whole files";

    // Fills the disk until only 4096 bytes remain, too few for either PDF; the filler file this
    // makes shows in the last listing.
    ASSERT_TRUE(disk.FillLeaving(4096));
    for (std::size_t i = 0; i < std::size(prints); ++i) {
        SCOPED_TRACE(prints[i].name);
        // Counting the messages first shows that each failure adds exactly one message, naming the
        // file.
        const std::size_t before = boxes.Records().size();
        EXPECT_EQ(print(prints[i].name, prints[i].print), 0);
        const auto records = boxes.Records();
        ASSERT_EQ(records.size(), before + 1) << "one message";
        EXPECT_NE(records.back().text.find(disk.File(prints[i].name)), std::string::npos)
            << records.back().text;
        EXPECT_NE(records.back().text.find("写入失败"), std::string::npos) << records.back().text;
        EXPECT_EQ(Bytes(disk.File(prints[i].name)), older[i]);
    }
    // Only the filler is new: no temporary or cut-short file remains.
    EXPECT_EQ(Names(disk.File("")), (std::vector<std::string>{"curve.pdf", "filler", "table.pdf"}));
}

} // namespace
