// Opening, appending to and closing the virtual-channel value files.
#include "datafiles/VirtualChannelValueFiles.h"

#include "model/ProjectState.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <algorithm>
#include <utility>

std::string VirtualChannelValueFilePath(const CProjectState& state, int channel) {
    return state.GetFilePath(platform::Format("%d.vit", channel));
}

namespace {
std::vector<std::string> ValueFilePaths(const CProjectState& state) {
    std::vector<std::string> paths;
    if (!state.HasProjectPath())
        return paths;
    // Paths are numbered from channel 1. OpenFiles keys them by their position from 0, so index i
    // in AppendSet's map writes to channel i+1's file. Without a project path the list is empty
    // and no file opens.
    for (int n = 1; n <= static_cast<int>(state.m_VirtualChannels.size()); ++n)
        paths.push_back(VirtualChannelValueFilePath(state, n));
    return paths;
}
} // namespace

int CVirtualChannelValueFiles::Open(const CProjectState& state) {
    Close();
    OpenFiles(ValueFilePaths(state), state.m_bAppendData, state.m_nTotalDataCount);
    return GetOpenCount();
}

void CVirtualChannelValueFiles::OpenFiles(const std::vector<std::string>& paths, bool append,
                                          std::int64_t stored) {
    CloseFiles();
    // A negative stored count is read as 0. From here on, m_nRecords counts the sets appended, and
    // SwitchIfDue compares it with each waiting switch's count.
    m_nRecords = append ? std::max<std::int64_t>(stored, 0) : 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        auto file = std::make_unique<CRawFile>();
        bool ok = false;
        // An existing file in append mode is positioned right after the stored samples at four
        // bytes each: 1000 stored sets put the next write at byte 4000. Any other file opens with
        // kCreate and seeks to its end.
        if (!platform::FileExists(path) || !append) {
            ok = file->Open(path.c_str(), CRawFile::kCreate | CRawFile::kWrite) &&
                 file->Seek64(file->Length()) >= 0;
        } else {
            ok = file->Open(path.c_str(), CRawFile::kWrite) &&
                 file->Seek64(m_nRecords * std::int64_t(sizeof(float))) >= 0;
        }
        if (ok) {
            // A file that fails to open is dropped and its index stays out of the map, so Append
            // returns 0 for that channel.
            m_files[static_cast<int>(i)] = std::move(file);
        }
    }
}

void CVirtualChannelValueFiles::Close() {
    CloseFiles();
    m_next.clear();
}

void CVirtualChannelValueFiles::CloseFiles() {
    for (auto& [index, file] : m_files) {
        file->Close();
    }
    m_files.clear();
}

void CVirtualChannelValueFiles::SwitchAt(std::int64_t at, const CProjectState& next) {
    m_next.push_back({ValueFilePaths(next), at});
    SwitchIfDue();
}

void CVirtualChannelValueFiles::SwitchIfDue() {
    // Several due switches are applied in a row. Each OpenFiles resets m_nRecords to 0, so the
    // next waiting switch's count is measured from the one before it, and a count of 0 applies at
    // once.
    while (!m_next.empty() && m_nRecords >= m_next.front().at) {
        const std::vector<std::string> paths = std::move(m_next.front().paths);
        m_next.pop_front();
        OpenFiles(paths, false, 0);
    }
}

int CVirtualChannelValueFiles::AppendSet(const std::map<int, float>& values) {
    // Switching before any write keeps a whole set in one project's files. m_nRecords rises even
    // when writes fail, so it counts sets rather than successful writes.
    SwitchIfDue();
    int written = 0;
    for (const auto& [index, value] : values) {
        written += Append(index, value);
    }
    ++m_nRecords;
    return written;
}

int CVirtualChannelValueFiles::Append(int index, float value) {
    const auto it = m_files.find(index);
    if (it == m_files.end()) {
        return 0;
    }
    return it->second->WriteAll(&value, sizeof(value)) ? 1 : 0;
}
