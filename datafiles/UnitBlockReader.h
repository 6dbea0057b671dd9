// Reading a unit's stored blocks from its per-case data file: a block that is
// not its unit's (bytes damaged inside the file) reads as no value, and the
// user is told of the file once.
#pragma once

#include "model/CaseSampleBlock.h"

#include <cstdint>
#include <string>

class CRawFile;

// A stored block carries the case's unit number, its module slot (alone
// from a case of the first version, with a sample counter below it from
// later ones), or -1 for a set the case missed.
bool IsBlockOfUnit(const CaseSampleBlock& block, int unit);

// Reads up to count blocks of unit from block first of file (the unit's
// data file at path) into out; returns the whole blocks read. Each block
// read that is not the unit's becomes a no-value block of the unit.
int ReadUnitBlocks(CRawFile& file, const std::string& path, int unit, std::int64_t first, int count,
                   CaseSampleBlock* out);

// Tells the user, once for each file, that damaged records of the data file
// at path read as no value. Posted: any thread may call it.
void ReportDamagedSampleFile(const std::string& path);
