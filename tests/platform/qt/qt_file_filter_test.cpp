// Windows-style file-type filters as Qt's file dialogs take them.
#include "platform/qt/QtFileFilter.h"

#include <gtest/gtest.h>

TEST(QtFileFilterTest, WindowsFiltersBecomeQtNameFilters) {
    const struct {
        const char* filter;
        const char* expected;
    } cases[] = {
        {"平衡结果文件(*.odd)|*.odd||", "平衡结果文件(*.odd)"},
        {"理论值设置文件 (*.try)|*.try||", "理论值设置文件 (*.try)"},
        {"文本文件(*.txt)|*.txt|所有文件(*.*)|*.*||", "文本文件(*.txt);;所有文件(*.*)"},
        // A description without its pattern gets it, ";" lists as spaces.
        {"数据文件|*.xls;*.txt||", "数据文件 (*.xls *.txt)"},
        {"平衡结果文件(*.zer)|*.zer|", "平衡结果文件(*.zer)"},
        // Qt's own form passes unchanged.
        {"数据采集项目(*.dap)", "数据采集项目(*.dap)"},
        {"数据文件(*.xls);;数据文件(*.txt)", "数据文件(*.xls);;数据文件(*.txt)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ToQtFileFilter(c.filter).toStdString(), c.expected) << c.filter;
}
