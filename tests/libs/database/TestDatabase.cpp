// The test cluster's connection and its server outages.
#include "libs/database/TestDatabase.h"

#include "libs/database/Dovrin.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// gtest uses this PrintTo overload to show a DbVariant in failure messages instead of raw bytes.
void PrintTo(const DbVariant& value, std::ostream* out) {
    *out << "vt " << value.vt << " " << CrackStrVariant(value) << " (" << value.intVal << ", " << value.dblVal
         << ", \"" << value.strVal << "\", " << value.bytes.size() << " bytes)";
}

namespace testdb {

namespace {

// A machine's settings of the cluster's driver may switch its logs on
// (Debian ships the driver with CommLog=1): it then leaves a
// psqlodbc_<user><pid>.log in /tmp for every test program. The tests name
// the driver in settings of their own, its logs off, and every test program
// checks at its end that it left no log of the driver's there.
class DriverLogCheck : public ::testing::Environment {
public:
    // The constructor runs during static initialisation, when the global below is created, so
    // ODBCSYSINI is set before any test connects.
    DriverLogCheck() { ::setenv("ODBCSYSINI", QV_TEST_ODBC_FOLDER, 1); }
    void TearDown() override {
        namespace fs = std::filesystem;
        // Only logs whose names end with this process's pid are checked, so logs left by other
        // test programs are not counted.
        const std::string ending = std::to_string(::getpid()) + ".log";
        std::error_code error;
        // The error_code overloads keep a missing or unreadable folder from throwing. If /tmp is
        // also the temporary folder, any log was already removed on the first pass and is not
        // reported twice.
        for (const fs::path folder : {fs::path("/tmp"), fs::temp_directory_path(error)}) {
            for (const auto& entry : fs::directory_iterator(folder, error)) {
                const std::string name = entry.path().filename().string();
                // rfind with position 0 tests whether the name starts with each prefix.
                const bool driverLog = name.rfind("psqlodbc_", 0) == 0 || name.rfind("mylog_", 0) == 0;
                if (!driverLog || name.size() < ending.size() ||
                    name.compare(name.size() - ending.size(), ending.size(), ending) != 0)
                    continue;
                ADD_FAILURE() << "the ODBC driver logged to " << entry.path();
                // The log is removed after it is reported, so the next run starts clean.
                fs::remove(entry.path(), error);
            }
        }
    }
};

// gtest takes ownership of the environment and calls its TearDown after all tests.
[[maybe_unused]] ::testing::Environment* const g_driverLogCheck =
    ::testing::AddGlobalTestEnvironment(new DriverLogCheck);

void Cluster(const char* action) {
    const std::string command = std::string(QV_PG_CLUSTER) + " " + action + " " + QV_TEST_DB_INFO;
    // ASSERT here returns only from Cluster, so its caller goes on after a failed command.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

} // namespace

int Port() {
    std::ifstream info(QV_TEST_DB_INFO);
    std::string folder;
    int port = 0;
    // The info file holds the cluster's folder and then its port, separated by whitespace. A
    // missing file leaves the port at 0, which is reported.
    info >> folder >> port;
    EXPECT_NE(port, 0) << "no test cluster: " << QV_TEST_DB_INFO;
    return port;
}

int Connect() {
    return InitAndConnectDB2005("127.0.0.1", kDatabase, kUser, kPassword, "", Port(), kDriver);
}

void Run(const std::string& sql) {
    // ExecuteSQL returns 1 on success; the SQL and the driver's last error go into the failure
    // message.
    ASSERT_EQ(ExecuteSQL(sql, adCmdText, 0, nullptr), 1) << sql << ": " << GetDbLastError();
}

void Halt() {
    Cluster("halt");
}

void Resume() {
    Cluster("resume");
}

void CreateMeasureTable() {
    ASSERT_EQ(Connect(), 1) << GetDbLastError();
    // The table is dropped and created again so that every test starts with no rows. The serial
    // seq column keeps insertion order for MeasureRows.
    Run("drop table if exists 应变监测数据记录表");
    Run("create table 应变监测数据记录表(seq serial, 桥梁编号 varchar(128), 测点编号 varchar(20), "
        "采集时间 timestamp, 工程单位 varchar(16), 测量值 double precision)");
    DisConncetDb();
}

std::vector<std::vector<std::string>> MeasureRows() {
    std::vector<std::vector<std::string>> rows;
    EXPECT_EQ(Connect(), 1) << GetDbLastError();
    // The timestamp is formatted and the value cast to text in SQL, so rows compare as fixed
    // strings.
    EXPECT_EQ(ExecuteSQL("select 桥梁编号, 测点编号, to_char(采集时间, 'YYYY-MM-DD HH24:MI:SS'), 工程单位, "
                         "测量值::text from 应变监测数据记录表 order by seq",
                         adCmdText, 0, nullptr),
              1)
        << GetDbLastError();
    // If there is no record set, the function returns no rows.
    if (const DbRecordsetPtr set = GetCurrentRecord()) {
        for (const auto& row : set->m_rows) {
            std::vector<std::string> texts;
            for (const DbVariant& value : row) {
                // NULL cells become the text "NULL" so they are not confused with empty strings.
                texts.push_back(value.vt == VT_NULL ? "NULL" : value.strVal);
            }
            rows.push_back(texts);
        }
    }
    DisConncetDb();
    return rows;
}

void WriteWriterSettings(const std::string& folder, const std::string& writeDB,
                         const std::vector<std::string>& points, const std::string& password) {
    const std::string path = folder + "/PositionInfo.ini";
    const std::pair<const char*, std::string> database[] = {
        {"WriteDB", writeDB}, {"IP", "127.0.0.1"}, {"DB", kDatabase},
        {"User", kUser},      {"Pwd", password},   {"Port", std::to_string(Port())},
        {"Driver", kDriver},
    };
    for (const auto& [key, value] : database) {
        // An empty value, such as writeDB or the password, leaves its key out of the file entirely
        // instead of writing it empty.
        if (value.empty()) {
            continue; // the key is left out
        }
        ASSERT_TRUE(platform::WritePrivateProfileString("DataBase", key, value, path));
    }
    ASSERT_TRUE(platform::WritePrivateProfileString("PositionInfo", "ProjectNum", "QL-07", path));
    // The points are written as MeasurePoint0, MeasurePoint1 and so on, in vector order.
    for (size_t i = 0; i < points.size(); ++i) {
        ASSERT_TRUE(platform::WritePrivateProfileString("PositionInfo", "MeasurePoint" + std::to_string(i),
                                                        points[i], path));
    }
}

SilentServer::SilentServer() {
    m_socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The zeroed address has port 0, so bind lets the kernel choose a free loopback port, and
    // getsockname then reports it.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Any failed step reports a failure and returns before m_port is set.
    if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_socket, 8) != 0 ||
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ADD_FAILURE() << "no loopback listener";
        return;
    }
    m_port = ntohs(address.sin_port);
}

SilentServer::~SilentServer() {
    Close();
}

void SilentServer::Close() {
    if (m_socket >= 0) {
        close(m_socket);
        // Resetting the socket to -1 makes a second Close, including the one in the destructor, do
        // nothing.
        m_socket = -1;
    }
}

} // namespace testdb
