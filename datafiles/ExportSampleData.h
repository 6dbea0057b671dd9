// Exports of stored samples to tab-separated text files and to workbooks:
// one file per channel or all channels in one file, optionally decimated,
// and the export of digital channels alone. 1 done, 0 not done.
#pragma once

#include "datafiles/ExportContext.h"
#include "datafiles/SaveDataOptions.h"

#include <string>

// File type 0 writes the text file (".txt"); 1 a workbook (".xlsx", also
// for a chosen ".xls") whose cells are the text file's: headings, times,
// status texts and markers as texts, values as numbers with the decimals.
int ExportSampleData(const ExportContext& context, int fileType, const SaveDataOptions& options, int first,
                     int count, int decimals);
int SaveSampleDataXls(const ExportContext& context, const SaveDataOptions& options, int first, int count,
                      int decimals);
// Digital channels from the run's ".dst" file into files beside outputPath.
int ExportDigitalData(const ExportContext& context, const SaveDataOptions& options,
                      const std::string& digitalPath, const std::string& statusPath, int decimals, int count,
                      int first, const std::string& outputPath);
