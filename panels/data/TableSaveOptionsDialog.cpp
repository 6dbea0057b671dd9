// The table view's runner of the save-options dialog.
#include "panels/data/TableSaveOptionsDialog.h"

#include "panels/data/DlgSaveDataOption.h"

RunSaveOptionsDialogFn MakeTableSaveOptionsDialogRunner(const SaveOptionSources& sources, QWidget* parent) {
    // The runner holds sources by reference, so sources must outlive every call to it.
    return [&sources, parent](const TableSavePreset& preset, TableSaveKind kind, SaveDataOptions& options) {
        CDlgSaveDataOption dialog(sources, parent);
        // Any kind other than Text or Spreadsheet maps to Matlab.
        dialog.SetExportKind(kind == TableSaveKind::Text          ? CDlgSaveDataOption::kText
                             : kind == TableSaveKind::Spreadsheet ? CDlgSaveDataOption::kSpreadsheet
                                                                  : CDlgSaveDataOption::kMatlab);
        dialog.SetItemKind(preset.nItemKind);
        dialog.SetCursorMode(preset.nCursorMode);
        // The preset's items are displayed points for the point and digital-channel kinds, and
        // preselected groups for every other kind.
        if (preset.nItemKind == CDlgSaveDataOption::kPoints ||
            preset.nItemKind == CDlgSaveDataOption::kDigitalChannels)
            dialog.SetDisplayedPoints(preset.items);
        else
            dialog.SetPreselectedGroups(preset.items);
        dialog.SetOptions(options);
        // On cancel, options are left untouched and false is returned.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        options = dialog.GetOptions();
        return true;
    };
}
