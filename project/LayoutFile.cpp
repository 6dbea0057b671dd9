// Reading and writing the sections of the window layout file.
#include "project/LayoutFile.h"

#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/Text.h"

namespace {

// Values are stored as decimal text, and bools go in as 0 or 1.
void WriteInt(const std::string& section, const char* key, int value, const std::string& path) {
    platform::WritePrivateProfileString(section, key, platform::Format("%d", value), path);
}

int ReadInt(const std::string& section, const char* key, int nDefault, const std::string& path) {
    return platform::GetPrivateProfileInt(section, key, nDefault, path);
}

} // namespace

// An empty name, or one with no dot, becomes the program folder's "<project>.LYT": project "A"
// gives JoinPath(folder, "A.LYT"). A name with a dot anywhere, even in a folder part, is returned
// unchanged.
std::string ResolveLayoutFileName(const std::string& fileName, const std::string& programFolder,
                                  const std::string& projectName) {
    if (fileName.empty() || fileName.find('.') == std::string::npos) {
        return platform::JoinPath(programFolder, projectName + ".LYT");
    }
    return fileName;
}

// Each view type from VIEW_TYPE_HISTORY to VIEW_TYPE_BAR becomes one digit character. Other types
// are dropped without taking a place, and the string stops at MAX_LAYOUT_WINDOWS characters.
std::string MakeWindowOrder(const std::vector<int>& viewTypes) {
    std::string order;
    for (int type : viewTypes) {
        if (order.size() >= static_cast<std::size_t>(MAX_LAYOUT_WINDOWS)) {
            break;
        }
        if (type >= VIEW_TYPE_HISTORY && type <= VIEW_TYPE_BAR) {
            order += static_cast<char>('0' + type);
        }
    }
    return order;
}

void WriteWindowLayout(const std::string& path, const WindowLayout& layout) {
    const std::string s = WINDOW_LAYOUT_SECTION;
    platform::WritePrivateProfileString(s, "WndOrd", layout.m_strWndOrd, path);
    WriteInt(s, "WndCount", layout.m_nWndCount, path);
    WriteInt(s, "m_bShowSampleParamBar", layout.m_Bars.m_bShowSampleParamBar, path);
    WriteInt(s, "m_bShowGraphAtribBar", layout.m_Bars.m_bShowGraphAtribBar, path);
    WriteInt(s, "m_bShowSampleControlBar", layout.m_Bars.m_bShowSampleControlBar, path);
    WriteInt(s, "m_bShowMoveDataBar", layout.m_Bars.m_bShowMoveDataBar, path);
    WriteInt(s, "m_bShowChannelBar", layout.m_Bars.m_bShowChannelBar, path);
}

// When a key is missing, the window count is 0 and every bar shows except the move-data bar.
WindowLayout ReadWindowLayout(const std::string& path) {
    const std::string s = WINDOW_LAYOUT_SECTION;
    WindowLayout layout;
    layout.m_strWndOrd = platform::GetPrivateProfileString(s, "WndOrd", "", MAX_LAYOUT_WINDOWS + 1, path);
    layout.m_nWndCount = ReadInt(s, "WndCount", 0, path);
    layout.m_Bars.m_bShowSampleParamBar = ReadInt(s, "m_bShowSampleParamBar", 1, path);
    layout.m_Bars.m_bShowGraphAtribBar = ReadInt(s, "m_bShowGraphAtribBar", 1, path);
    layout.m_Bars.m_bShowSampleControlBar = ReadInt(s, "m_bShowSampleControlBar", 1, path);
    layout.m_Bars.m_bShowMoveDataBar = ReadInt(s, "m_bShowMoveDataBar", 0, path);
    layout.m_Bars.m_bShowChannelBar = ReadInt(s, "m_bShowChannelBar", 1, path);
    return layout;
}

// Opens min(WndCount, order length) windows. The characters '1' to '4' give that template number;
// any other gives 0. WndCount 5 with order "14x" gives {1, 4, 0}.
std::vector<int> TemplatesToOpen(const WindowLayout& layout) {
    std::vector<int> templates;
    for (int n = 0; n < layout.m_nWndCount && n < static_cast<int>(layout.m_strWndOrd.size()); ++n) {
        const char c = layout.m_strWndOrd[static_cast<std::size_t>(n)];
        templates.push_back(c >= '1' && c <= '4' ? c - '0' : 0);
    }
    return templates;
}

// Index 2 gives the section "Layout_ExView2"; save and load must use the same index.
std::string ChildPlacementSection(int index) {
    return platform::Format("Layout_ExView%d", index);
}

// Writes every placement field, the maximised position included, into the child's own section.
void SaveChildPlacement(const std::string& path, int index, const ChildWindowPlacement& p) {
    const std::string s = ChildPlacementSection(index);
    WriteInt(s, "flags", p.flags, path);
    WriteInt(s, "showCmd", p.showCmd, path);
    WriteInt(s, "MaxPositionX", p.maxPositionX, path);
    WriteInt(s, "MaxPositionY", p.maxPositionY, path);
    WriteInt(s, "MinPositionX", p.minPositionX, path);
    WriteInt(s, "MinPositionY", p.minPositionY, path);
    WriteInt(s, "windowLeft", p.windowLeft, path);
    WriteInt(s, "windowRight", p.windowRight, path);
    WriteInt(s, "windowTop", p.windowTop, path);
    WriteInt(s, "windowBottom", p.windowBottom, path);
    WriteInt(s, "m_nLeftViewWidth", p.m_nLeftViewWidth, path);
    WriteInt(s, "m_bShowInfoView", p.m_bShowInfoView, path);
}

// A missing section gives flags 2 and showCmd 1, a minimised position just off the border, a 400
// by 200 window at the origin, left view width 1 and the info view hidden.
ChildWindowPlacement LoadChildPlacement(const std::string& path, int index, int borderWidth,
                                        int borderHeight) {
    const std::string s = ChildPlacementSection(index);
    ChildWindowPlacement p;
    p.flags = ReadInt(s, "flags", 2, path);
    p.showCmd = ReadInt(s, "showCmd", 1, path);
    // The maximised position is written but never read back.
    p.minPositionX = ReadInt(s, "MinPositionX", -borderWidth, path);
    p.minPositionY = ReadInt(s, "MinPositionY", -borderHeight, path);
    p.windowLeft = ReadInt(s, "windowLeft", 0, path);
    p.windowRight = ReadInt(s, "windowRight", 400, path);
    p.windowTop = ReadInt(s, "windowTop", 0, path);
    p.windowBottom = ReadInt(s, "windowBottom", 200, path);
    p.m_nLeftViewWidth = ReadInt(s, "m_nLeftViewWidth", 1, path);
    p.m_bShowInfoView = ReadInt(s, "m_bShowInfoView", 0, path);
    return p;
}
