// Checks of the settings files the program reads at start-up. A file of
// noise reads as an empty profile, and an empty or cut one as a profile that
// lacks what it should hold: either would quietly give defaults where the
// user's settings or the instrument's description belong. The program names
// such a file, keeps it aside and goes on with what it can trust.
#pragma once

#include <optional>
#include <string>
#include <vector>

// True when the file is missing, empty, or text with at least one
// "[section]" line and no zero byte; false for anything else (noise, a
// binary file under the settings file's name).
bool IsProfileTextFile(const std::string& path);

// Renames the file to path + ".bad" (or ".bad1", ".bad2", ... when taken);
// the new name, or "" when it could not be moved.
std::string KeepFileAside(const std::string& path);

// What is wrong with a settings file that should hold every section of the
// shipped text (GBK, as on disk): "" when nothing is, or when the file is
// missing; otherwise what can be told, for the user: empty, not a profile,
// the first line that holds bytes no text holds or that does not read, a
// section it lacks, a value that should be a number and is not. A last
// line without its line end is a whole line.
std::string FindSettingsFileDamage(const std::string& path, const std::string& shipped);

// What is wrong with the controller-number file: "" when nothing is or when
// it is missing; as above, or an address without a usable number.
std::string FindControllerMapDamage(const std::string& path);

// What is wrong with the application profile, which the program alone
// writes: "" when nothing is or when it is missing; as above, or a storage
// rule that lacks keys the program always writes with it.
std::string FindApplicationProfileDamage(const std::string& path);
// The keys of the storage rule that the profile's lines that read lack, and
// whose defaults stand for them: none when the rule reads whole; no list
// when the profile holds no rule that reads.
std::optional<std::vector<std::string>> StorageRuleKeysLacking(const std::string& path);

// Keeps a damaged settings file aside and puts in its place what it held
// (its lines that do not read left out) with every key of the shipped text
// it lacks or holds as text where a number belongs, or the shipped text
// whole when it held no settings; no file when neither
// holds a setting. The name it was kept under, or "" when it could not be
// moved or replaced (the file is then left as it was).
std::string RepairSettingsFile(const std::string& path, const std::string& shipped);
// The same for the controller-number file: the entries that read whole with
// their numbers stay in its place, the others are left out.
std::string RepairControllerMapFile(const std::string& path);
// The same for the application profile: the storage rule keeps every key
// that reads, the defaults stand for the others.
std::string RepairApplicationProfile(const std::string& path);
