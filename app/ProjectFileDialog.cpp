// The project-file dialog on QFileDialog.
#include "app/ProjectFileDialog.h"

#include "model/AppSettings.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "project/ProjectHandler.h"

#include <QFileDialog>

CProjectFileDialog::CProjectFileDialog(QWidget* parent) : m_pParent(parent) {}

// A set m_chooser replaces the dialog entirely. An empty string, from either source, means the
// user cancelled.
std::string CProjectFileDialog::Choose(bool open, const std::string& title, const std::string& folder) const {
    if (m_chooser) {
        return m_chooser(open, title, folder);
    }
    const QString filter = "数据采集项目(*.dap)";
    const QString caption = QString::fromStdString(title);
    const QString start = QString::fromStdString(folder);
    const QString chosen = open ? QFileDialog::getOpenFileName(m_pParent, caption, start, filter)
                                : QFileDialog::getSaveFileName(m_pParent, caption, start, filter);
    return chosen.toStdString();
}

bool CProjectFileDialog::SelectProjectFile(bool open, const std::string& projectRoot,
                                           const std::string& programFolder, std::string& folder,
                                           std::string& name, const std::string& title) {
    std::string root = projectRoot;
    if (root.empty() || !platform::FolderExists(root)) {
        // An empty root falls back to "Projects" in the program folder. A given root that does not
        // exist is kept, and CreateFolder then makes it.
        root = root.empty() ? platform::JoinPath(programFolder, "Projects") : root;
    }
    platform::CreateFolder(root);
    // An explicit title wins; otherwise the caption follows the open or new mode.
    const std::string caption = !title.empty() ? title : open ? "打开项目" : "新建项目";
    // The loop repeats until a chosen path splits or the user cancels. A zero from
    // SplitChosenProjectPath shows the warning box and reopens the dialog at the same root, with
    // the output strings possibly already written.
    for (;;) {
        const std::string chosen = Choose(open, caption, root);
        if (chosen.empty()) {
            return false;
        }
        if (SplitChosenProjectPath(chosen, folder, name) != 0) {
            return true;
        }
        platform::MessageBox("文件名太长", g_strAppTitle, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    }
}
