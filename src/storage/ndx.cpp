// Field index files. Each is an SQLite 3 database in rollback-journal mode whose header
// carries the application id 0x5A4E4458 and the user version 1, and whose schema is
// exactly one table
//
//   keys(fold BLOB, ord INTEGER, entry INTEGER, key BLOB), PRIMARY KEY(fold, ord, entry),
//   WITHOUT ROWID
//
// key is an index key (at most 24 bytes of Windows-1252 text, no trailing blanks), fold
// its upper-case fold, ord the order value (0 or more) and entry the entry number. The
// primary key is the order in which callers walk the index. While every key has order 0
// (saves and rebuilds), an entry's key is found through (fold, 0, entry). An index that
// has been given keys of other orders (the sort's level indexes) also carries the index
// "byentry" on keys(entry), so that an entry's key is found whatever its order; emptying
// the file drops it again. Any other file (another database, another program's index,
// garbage, a cut-off file) does not open; mode 2 replaces it.
//
// All handles on one file share one connection, so that they see each other's writes at
// once and never wait on each other. Writes run in one transaction, begun by the first
// write and committed when a handle on the file closes; reads run as single statements
// that are reset before the call returns, so no read transaction stays open between
// calls. A handle remembers the last key it returned, not an open statement, and each
// step seeks the next key after it. synchronous=OFF: a commit does not wait for the disk,
// which the program accepts because index files can always be rebuilt.
#include "storage/ndx.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "storage/faultpoints.h"
#include "storage/fileio.h"
#include "storage/text1252.h"

namespace {

constexpr uint32_t kAppId = 0x5A4E4458;
constexpr uint32_t kFormatVersion = 1;
constexpr const char* kTableSql =
    "CREATE TABLE keys(fold BLOB NOT NULL, ord INTEGER NOT NULL, entry INTEGER NOT NULL, "
    "key BLOB NOT NULL, PRIMARY KEY(fold, ord, entry)) WITHOUT ROWID";
constexpr const char* kByEntrySql = "CREATE INDEX byentry ON keys(entry)";

enum StmtId { kSelFirst, kSelLast, kSelSeek, kSelNext, kSelPrev, kInsert, kHasKey, kDelZero, kDelAny, kBegin, kCommit, kProbe, kSelRun, kStmtCount };

const char* const kStmtSql[kStmtCount] = {
    "SELECT fold, ord, entry FROM keys ORDER BY fold, ord, entry LIMIT 1",
    "SELECT fold, ord, entry FROM keys ORDER BY fold DESC, ord DESC, entry DESC LIMIT 1",
    "SELECT fold, ord, entry FROM keys WHERE fold >= ?1 ORDER BY fold, ord, entry LIMIT 1",
    "SELECT fold, ord, entry FROM keys WHERE (fold, ord, entry) > (?1, ?2, ?3) ORDER BY fold, ord, entry LIMIT 1",
    ("SELECT fold, ord, entry FROM keys WHERE (fold, ord, entry) < (?1, ?2, ?3) "
     "ORDER BY fold DESC, ord DESC, entry DESC LIMIT 1"),
    "INSERT OR IGNORE INTO keys(fold, ord, entry, key) VALUES (?1, ?2, ?3, ?4)",
    "SELECT 1 FROM keys INDEXED BY byentry WHERE entry = ?2 AND fold = ?1 LIMIT 1",
    "DELETE FROM keys WHERE fold = ?1 AND ord = 0 AND entry = ?2",
    "DELETE FROM keys INDEXED BY byentry WHERE entry = ?2 AND fold = ?1",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "SELECT 1 FROM keys LIMIT 1",
    "SELECT fold, ord, entry FROM keys WHERE (fold, ord, entry) > (?1, ?2, ?3) ORDER BY fold, ord, entry LIMIT ?4",
};

// Connections whose last handle closed stay open (without locks) for the next open of the
// same file, up to this many.
constexpr size_t kMaxIdle = 8;

// One open index file, shared by every handle on it.
struct Conn {
    sqlite3* db = nullptr;
    std::string id;        // FileId of the file, the key of gConns
    std::string path;      // the path it was opened by
    int users = 0;         // open handles; 0 = kept idle for the next open
    bool byEntry = false;  // the byentry index exists
    sqlite3_stmt* stmt[kStmtCount] = {};
    // While idle: the file's size and modification time when it went idle, and when.
    off_t idleSize = 0;
    timespec idleTime{};
    uint64_t idleSince = 0;

    Conn() = default;
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;
    ~Conn() {
        FinalizeAll();
        if (db) sqlite3_close(db);
    }
    void FinalizeAll() {
        for (auto*& s : stmt) {
            if (s) sqlite3_finalize(s);
            s = nullptr;
        }
    }
    bool InTransaction() const { return sqlite3_get_autocommit(db) == 0; }
};

// A key position: (fold, order, entry) as stored.
struct Row {
    std::string fold;
    int64_t ord = 0;
    int64_t entry = 0;
};

enum class Pos { BeforeFirst, AtKey, AfterLast };

struct Cursor {
    std::shared_ptr<Conn> conn;
    Pos pos = Pos::BeforeFirst;
    Row at;
};

std::vector<std::unique_ptr<Cursor>> gHandles;
std::map<std::string, std::shared_ptr<Conn>> gConns;

uint32_t Be32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// What tells files apart: device and inode, "" for a path that names no file.
std::string FileIdOf(const struct stat& st) { return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino); }

std::string FileId(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? FileIdOf(st) : "";
}

void RemoveDbFiles(const std::string& path, bool mainFileToo) {
    if (mainFileToo) ::unlink(path.c_str());
    for (const char* side : {"-journal", "-wal", "-shm"}) ::unlink((path + side).c_str());
}

// The first 100 bytes are an SQLite header in rollback mode with our id and version.
bool HeaderIsOurs(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char h[100];
    ssize_t n;
    do {
        n = ::pread(fd, h, sizeof h, 0);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n != static_cast<ssize_t>(sizeof h)) return false;
    if (std::memcmp(h, "SQLite format 3", 16) != 0) return false;
    if (h[18] != 1 || h[19] != 1) return false;
    return Be32(h + 60) == kFormatVersion && Be32(h + 68) == kAppId;
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

sqlite3* OpenDb(const std::string& path, bool create) {
    // Without the memory statistics SQLite takes no global lock on every allocation, so
    // that bulk builds in several threads do not wait on each other. (Too late when the
    // library was started elsewhere first; then it only costs speed.)
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return sqlite3_initialize() == SQLITE_OK;
    }();
    if (!configured) return nullptr;
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    // The file may come from anywhere: no triggers, views or untrusted schema functions,
    // and the stricter page checks.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_busy_timeout(db, 2000);
    if (!Exec(db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA synchronous=OFF; PRAGMA cell_size_check=ON; PRAGMA cache_size=-8192")) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// The schema is our table, with or without the byentry index, and nothing else.
bool SchemaIsOurs(sqlite3* db, bool& byEntry) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return false;
    }
    int tables = 0, indexes = 0, others = 0, rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        auto col = [&](int i) {
            const unsigned char* t = sqlite3_column_text(s, i);
            return std::string(t ? reinterpret_cast<const char*>(t) : "");
        };
        std::string type = col(0), name = col(1), sql = col(2);
        if (type == "table" && name == "keys" && sql == kTableSql)
            ++tables;
        else if (type == "index" && name == "byentry" && sql == kByEntrySql)
            ++indexes;
        else
            ++others;
    }
    sqlite3_finalize(s);
    byEntry = indexes == 1;
    return rc == SQLITE_DONE && tables == 1 && others == 0 && indexes <= 1;
}

// Writes an empty index file beside path and renames it into place.
bool CreateEmptyFile(const std::string& path) {
    const std::string tmp = path + ".new";
    RemoveDbFiles(tmp, true);
    sqlite3* db = OpenDb(tmp, true);
    if (!db) return false;
    std::string sql = "PRAGMA journal_mode=OFF; PRAGMA application_id=" + std::to_string(kAppId) +
                      "; PRAGMA user_version=" + std::to_string(kFormatVersion) + "; " + kTableSql;
    bool ok = Exec(db, sql.c_str());
    ok = sqlite3_close(db) == SQLITE_OK && ok;
    if (ok) {
        RemoveDbFiles(path, false);  // a journal of the file replaced must not touch the new one
        ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    }
    if (!ok) RemoveDbFiles(tmp, true);
    return ok;
}

std::shared_ptr<Conn> OpenConn(const std::string& path) {
    auto c = std::make_shared<Conn>();
    c->db = OpenDb(path, false);
    c->id = FileId(path);
    c->path = path;
    if (!c->db || c->id.empty() || !SchemaIsOurs(c->db, c->byEntry)) return nullptr;
    return c;
}

sqlite3_stmt* Stmt(Conn& c, StmtId id) {
    if (!c.stmt[id] &&
        sqlite3_prepare_v3(c.db, kStmtSql[id], -1, SQLITE_PREPARE_PERSISTENT, &c.stmt[id], nullptr) != SQLITE_OK) {
        sqlite3_finalize(c.stmt[id]);
        c.stmt[id] = nullptr;
    }
    return c.stmt[id];
}

// Runs a statement to its end (one step for the statements used here); answers the
// step's result code. The statement is reset before this returns.
int Run(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc;
}

// Runs a query of one row of (fold, ord, entry): SQLITE_ROW with row filled, SQLITE_DONE
// for no row, else an error code.
int QueryRow(sqlite3_stmt* s, Row& row) {
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        const void* b = sqlite3_column_blob(s, 0);
        int n = sqlite3_column_bytes(s, 0);
        row.fold.assign(b ? static_cast<const char*>(b) : "", b ? static_cast<size_t>(n) : 0);
        row.ord = sqlite3_column_int64(s, 1);
        row.entry = sqlite3_column_int64(s, 2);
    }
    sqlite3_reset(s);
    return rc;
}

void BindBlob(sqlite3_stmt* s, int i, const std::string& b) {
    sqlite3_bind_blob(s, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

void BindRow(sqlite3_stmt* s, const Row& r) {
    BindBlob(s, 1, r.fold);
    sqlite3_bind_int64(s, 2, r.ord);
    sqlite3_bind_int64(s, 3, r.entry);
}

int CompareRows(const Row& a, const Row& b) {
    size_t n = std::min(a.fold.size(), b.fold.size());
    int c = n ? std::memcmp(a.fold.data(), b.fold.data(), n) : 0;
    if (c != 0) return c;
    if (a.fold.size() != b.fold.size()) return a.fold.size() < b.fold.size() ? -1 : 1;
    if (a.ord != b.ord) return a.ord < b.ord ? -1 : 1;
    if (a.entry != b.entry) return a.entry < b.entry ? -1 : 1;
    return 0;
}

// The entry number callers get for a stored one; 0 for a number no entry can have.
int32_t EntryOf(const Row& r) {
    return r.entry >= 1 && r.entry <= kMaxEntryNumber ? static_cast<int32_t>(r.entry) : 0;
}

Cursor* Lookup(int handle) {
    if (handle < 0 || handle >= static_cast<int>(gHandles.size())) return nullptr;
    return gHandles[static_cast<size_t>(handle)].get();
}

bool BeginWrite(Conn& c) {
    if (c.InTransaction()) return true;
    sqlite3_stmt* s = Stmt(c, kBegin);
    return s && Run(s) == SQLITE_DONE;
}

// The whole file passes SQLite's page checks (mode 2 only: it reads every page).
bool PagesAreSound(Conn& c) {
    sqlite3_stmt* s = nullptr;
    bool ok = sqlite3_prepare_v2(c.db, "PRAGMA quick_check(1)", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW;
    if (ok) {
        const unsigned char* t = sqlite3_column_text(s, 0);
        ok = t && std::strcmp(reinterpret_cast<const char*>(t), "ok") == 0;
    }
    sqlite3_finalize(s);
    return ok;
}

// Empties the index inside the connection's write transaction.
bool EmptyIndex(Conn& c) {
    if (!BeginWrite(c)) return false;
    if (!Exec(c.db, "DELETE FROM keys")) return false;
    if (c.byEntry) {
        c.FinalizeAll();
        if (!Exec(c.db, "DROP INDEX byentry")) return false;
        c.byEntry = false;
    }
    return true;
}

// A connection in use holds its file locked (exclusive locking mode: no lock calls and no
// cache checks on every statement). An idle one holds no lock and no journal, so that
// other programs can use the file; it is reused only when the file looks untouched.
bool GoIdle(Conn& c) {
    static uint64_t clock = 0;
    if (!Exec(c.db, "PRAGMA locking_mode=NORMAL")) return false;
    sqlite3_stmt* s = Stmt(c, kProbe);  // the next access drops the lock
    int rc = s ? Run(s) : SQLITE_ERROR;
    struct stat st;
    if ((rc != SQLITE_ROW && rc != SQLITE_DONE) || ::stat(c.path.c_str(), &st) != 0 || FileIdOf(st) != c.id) return false;
    c.idleSize = st.st_size;
    c.idleTime = st.st_mtim;
    c.idleSince = ++clock;
    return true;
}

bool Reuse(Conn& c, const std::string& path, const struct stat& st) {
    return c.path == path && st.st_size == c.idleSize && st.st_mtim.tv_sec == c.idleTime.tv_sec &&
           st.st_mtim.tv_nsec == c.idleTime.tv_nsec && Exec(c.db, "PRAGMA locking_mode=EXCLUSIVE");
}

// Closes idle connections beyond the limit, the longest idle first.
void TrimIdle() {
    for (;;) {
        std::vector<std::map<std::string, std::shared_ptr<Conn>>::iterator> idle;
        for (auto it = gConns.begin(); it != gConns.end(); ++it)
            if (it->second->users == 0) idle.push_back(it);
        if (idle.size() <= kMaxIdle) return;
        gConns.erase(*std::min_element(idle.begin(), idle.end(), [](auto a, auto b) {
            return a->second->idleSince < b->second->idleSince;
        }));
    }
}

// The connection already open on the file at path (stat st), or null. An idle one that
// cannot be reused is closed.
std::shared_ptr<Conn> OpenConnOf(const std::string& path, const struct stat& st) {
    auto it = gConns.find(FileIdOf(st));
    if (it == gConns.end()) return nullptr;
    std::shared_ptr<Conn> c = it->second;
    if (c->users > 0 || Reuse(*c, path, st)) return c;
    gConns.erase(it);
    return nullptr;
}

// Answers a fresh connection on path for mode 0 or 2, creating or replacing the file in
// mode 2. code gets the failure code.
std::shared_ptr<Conn> ConnectFile(const std::string& real, int mode, bool& fresh, int& code) {
    fresh = false;
    code = kNdxFailed;
    struct stat st;
    const bool exists = ::stat(real.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return nullptr;
    if (!exists && mode == 0) {
        code = kNdxMissing;
        return nullptr;
    }
    std::shared_ptr<Conn> c;
    if (exists && HeaderIsOurs(real)) c = OpenConn(real);
    if (c || mode == 0) return c;
    if (!CreateEmptyFile(real)) return nullptr;
    fresh = true;
    return OpenConn(real);
}

// The upper-case fold as a table of this file, for the comparisons of a bulk build.
const std::array<unsigned char, 256>& FoldTable() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = UpperChar1252(static_cast<unsigned char>(c));
        return t;
    }();
    return table;
}

// Key order of bulk rows: folds byte by byte (a shorter key first), then order value, then
// entry number. Answers <0, 0 or >0; 0 also needs equal orders and entries.
int CompareKeyRows(const NdxKeyRow& a, const NdxKeyRow& b, const std::array<unsigned char, 256>& fold) {
    const size_t n = std::min(a.length, b.length);
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = fold[static_cast<unsigned char>(a.key[i])], y = fold[static_cast<unsigned char>(b.key[i])];
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.length != b.length) return a.length < b.length ? -1 : 1;
    if (a.order != b.order) return a.order < b.order ? -1 : 1;
    return a.entry < b.entry ? -1 : (a.entry > b.entry ? 1 : 0);
}

}  // namespace

Text NdxKey(const Text& text) { return RTrim(text.size() > kNdxKeyLength ? text.substr(0, kNdxKeyLength) : text); }

int InitIndexes() {
    gHandles.clear();
    for (auto& [id, c] : gConns)
        if (c->InTransaction()) Exec(c->db, "ROLLBACK");
    gConns.clear();
    return kNdxOk;
}

int OpenNDX(int& handle, const std::string& path, int mode) {
    handle = -1;
    if ((mode != 0 && mode != 2) || path.empty()) return kNdxFailed;
    size_t slot = 0;
    while (slot < gHandles.size() && gHandles[slot]) ++slot;
    if (slot >= static_cast<size_t>(kNdxMaxHandles)) return kNdxFailed;

    const std::string real = ResolvePath(path);
    std::shared_ptr<Conn> conn;
    bool fresh = false;
    struct stat st;
    if (::stat(real.c_str(), &st) == 0) conn = OpenConnOf(real, st);
    if (!conn) {
        int code;
        conn = ConnectFile(real, mode, fresh, code);
        if (!conn) return code;
        gConns[conn->id] = conn;
    }
    // Emptied in place, so that the old keys stay until the handle closes. A file whose
    // pages are damaged is replaced instead, when no other handle uses it.
    if (mode == 2 && !fresh && ((conn->users == 0 && !PagesAreSound(*conn)) || !EmptyIndex(*conn))) {
        if (conn->users > 0) return kNdxFailed;
        gConns.erase(conn->id);
        conn.reset();
        if (!CreateEmptyFile(real) || !(conn = OpenConn(real))) return kNdxFailed;
        gConns[conn->id] = conn;
    }
    ++conn->users;
    if (slot == gHandles.size()) gHandles.emplace_back();
    gHandles[slot] = std::make_unique<Cursor>();
    gHandles[slot]->conn = std::move(conn);
    handle = static_cast<int>(slot);
    return kNdxOk;
}

int CloseNDX(int handle) {
    Cursor* cur = Lookup(handle);
    if (!cur) return kNdxFailed;
    std::shared_ptr<Conn> c = std::move(cur->conn);
    gHandles[static_cast<size_t>(handle)].reset();
    int rc = kNdxOk;
    if (c->InTransaction()) {
        sqlite3_stmt* s = Stmt(*c, kCommit);
        if (!s || Run(s) != SQLITE_DONE) {
            Exec(c->db, "ROLLBACK");
            rc = kNdxFailed;
        }
    }
    if (--c->users == 0) {
        if (GoIdle(*c))
            TrimIdle();
        else
            gConns.erase(c->id);
    }
    return rc;
}

int AddKey(int handle, const Text& key, int32_t entry, int32_t order) {
    Cursor* cur = Lookup(handle);
    if (!cur) return kNdxFailed;
    Conn& c = *cur->conn;
    const Text k = NdxKey(key);
    const Text fold = UpperCase1252(k);
    const int64_t ord = order < 0 ? 0 : order;
    if (!BeginWrite(c)) return kNdxFailed;
    if (ord != 0 && !c.byEntry) {
        if (!Exec(c.db, kByEntrySql)) return kNdxFailed;
        c.byEntry = true;
    }
    if (c.byEntry) {
        sqlite3_stmt* s = Stmt(c, kHasKey);
        if (!s) return kNdxFailed;
        BindBlob(s, 1, fold);
        sqlite3_bind_int64(s, 2, entry);
        int rc = Run(s);
        if (rc == SQLITE_ROW) return kNdxOk;  // the entry has this key already
        if (rc != SQLITE_DONE) return kNdxFailed;
    }
    sqlite3_stmt* s = Stmt(c, kInsert);
    if (!s) return kNdxFailed;
    BindBlob(s, 1, fold);
    sqlite3_bind_int64(s, 2, ord);
    sqlite3_bind_int64(s, 3, entry);
    BindBlob(s, 4, k);
    return Run(s) == SQLITE_DONE ? kNdxOk : kNdxFailed;
}

int DeleteKey(int handle, const Text& key, int32_t entry) {
    Cursor* cur = Lookup(handle);
    if (!cur) return kNdxFailed;
    Conn& c = *cur->conn;
    if (!BeginWrite(c)) return kNdxFailed;
    sqlite3_stmt* s = Stmt(c, c.byEntry ? kDelAny : kDelZero);
    if (!s) return kNdxFailed;
    BindBlob(s, 1, UpperCase1252(NdxKey(key)));
    sqlite3_bind_int64(s, 2, entry);
    if (Run(s) != SQLITE_DONE) return kNdxFailed;
    return sqlite3_changes(c.db) > 0 ? kNdxOk : kNdxNoKey;
}

int GetKey(int handle, const Text& key, int32_t& entry) {
    entry = 0;
    Cursor* cur = Lookup(handle);
    if (!cur) return kNdxFailed;
    sqlite3_stmt* s = Stmt(*cur->conn, kSelSeek);
    if (!s) return kNdxFailed;
    BindBlob(s, 1, UpperCase1252(NdxKey(key)));
    Row r;
    int rc = QueryRow(s, r);
    if (rc == SQLITE_DONE) {
        cur->pos = Pos::AfterLast;
        return kNdxNoKey;
    }
    if (rc != SQLITE_ROW) return kNdxFailed;
    cur->pos = Pos::AtKey;
    cur->at = std::move(r);
    entry = EntryOf(cur->at);
    return kNdxOk;
}

namespace {

// Moves the cursor to the first (forward) or last key.
int StepToEnd(Cursor& cur, bool first, int32_t& entry) {
    sqlite3_stmt* s = Stmt(*cur.conn, first ? kSelFirst : kSelLast);
    if (!s) return kNdxFailed;
    Row r;
    int rc = QueryRow(s, r);
    if (rc == SQLITE_DONE) return kNdxNoKey;
    if (rc != SQLITE_ROW) return kNdxFailed;
    cur.pos = Pos::AtKey;
    cur.at = std::move(r);
    entry = EntryOf(cur.at);
    return kNdxOk;
}

// One step from the key the cursor stands on. A key that does not lie beyond the
// position in the step's direction means a damaged file: the step fails, so that no
// walk can go round in a circle.
int StepFrom(Cursor& cur, bool forward, int32_t& entry) {
    sqlite3_stmt* s = Stmt(*cur.conn, forward ? kSelNext : kSelPrev);
    if (!s) return kNdxFailed;
    BindRow(s, cur.at);
    Row r;
    int rc = QueryRow(s, r);
    if (rc == SQLITE_DONE) return kNdxNoKey;
    if (rc != SQLITE_ROW) return kNdxFailed;
    int cmp = CompareRows(r, cur.at);
    if (forward ? cmp <= 0 : cmp >= 0) return kNdxFailed;
    cur.at = std::move(r);
    entry = EntryOf(cur.at);
    return kNdxOk;
}

}  // namespace

int GetFirst(int handle, int32_t& entry) {
    entry = 0;
    Cursor* cur = Lookup(handle);
    if (!cur) return kNdxFailed;
    int rc = StepToEnd(*cur, true, entry);
    if (rc == kNdxNoKey) cur->pos = Pos::BeforeFirst;
    return rc;
}

int GetNext(int handle, int32_t& entry) {
    entry = 0;
    Cursor* cur = Lookup(handle);
    if (!cur) return kNdxFailed;
    switch (cur->pos) {
    case Pos::BeforeFirst: return StepToEnd(*cur, true, entry);
    case Pos::AfterLast: return kNdxNoKey;
    case Pos::AtKey: break;
    }
    return StepFrom(*cur, true, entry);
}

int GetPrev(int handle, int32_t& entry) {
    entry = 0;
    Cursor* cur = Lookup(handle);
    if (!cur) return kNdxFailed;
    switch (cur->pos) {
    case Pos::AfterLast: return StepToEnd(*cur, false, entry);
    case Pos::BeforeFirst: return kNdxNoKey;
    case Pos::AtKey: break;
    }
    return StepFrom(*cur, false, entry);
}

int GetNextRun(int handle, int max, std::vector<int32_t>& entries) {
    entries.clear();
    Cursor* cur = Lookup(handle);
    if (!cur) return kNdxFailed;
    if (max < 1) return kNdxOk;
    if (cur->pos != Pos::AtKey) {
        int32_t entry = 0;
        const int rc = GetNext(handle, entry);
        if (rc != kNdxOk) return rc;
        entries.push_back(entry);
        if (max == 1) return kNdxOk;
    }
    sqlite3_stmt* s = Stmt(*cur->conn, kSelRun);
    if (!s) return kNdxFailed;
    BindRow(s, cur->at);
    sqlite3_bind_int64(s, 4, max - static_cast<int>(entries.size()));
    int rc;
    Row r;
    bool damaged = false;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const void* b = sqlite3_column_blob(s, 0);
        const int n = sqlite3_column_bytes(s, 0);
        r.fold.assign(b ? static_cast<const char*>(b) : "", b ? static_cast<size_t>(n) : 0);
        r.ord = sqlite3_column_int64(s, 1);
        r.entry = sqlite3_column_int64(s, 2);
        // As in StepFrom: a key that does not lie beyond the last one means a damaged file.
        if (CompareRows(r, cur->at) <= 0) {
            damaged = true;
            break;
        }
        cur->at = r;
        entries.push_back(EntryOf(r));
    }
    sqlite3_reset(s);
    if (damaged || (rc != SQLITE_DONE && rc != SQLITE_ROW)) return entries.empty() ? kNdxFailed : kNdxOk;
    return entries.empty() ? kNdxNoKey : kNdxOk;
}

bool NdxFileInUse(const std::string& path) {
    auto it = gConns.find(FileId(ResolvePath(path)));
    return it != gConns.end() && it->second->users > 0;
}

void NdxRelease(const std::string& path) {
    const std::string real = ResolvePath(path);
    const std::string id = FileId(real);
    std::erase_if(gConns, [&](const auto& kv) {
        return kv.second->users == 0 && (kv.first == id || kv.second->path == real);
    });
}

NdxKeyRow MakeNdxKeyRow(const char* text, size_t n, int32_t entry) {
    NdxKeyRow r{};
    if (n > kNdxKeyLength) n = kNdxKeyLength;
    while (n > 0 && text[n - 1] == ' ') --n;
    std::memcpy(r.key, text, n);
    r.length = static_cast<uint8_t>(n);
    r.entry = entry;
    return r;
}

namespace {

// Writes the rows that next gives, in key order, into a new index file at tmp.
int WriteRowsInto(const std::string& tmp, const NdxRowSource& next, const std::atomic<bool>* cancel) {
    const auto& fold = FoldTable();
    sqlite3* db = OpenDb(tmp, true);
    if (!db) return kNdxFailed;
    // The rows come in key order, so the pages being filled are the last of each level of
    // the tree, and a small cache does; it also bounds the sort of the byentry index.
    std::string sql = "PRAGMA page_size=8192; PRAGMA journal_mode=OFF; PRAGMA locking_mode=EXCLUSIVE; "
                      "PRAGMA cache_size=-2048; PRAGMA application_id=" + std::to_string(kAppId) +
                      "; PRAGMA user_version=" + std::to_string(kFormatVersion) + "; BEGIN; " + kTableSql;
    int result = Exec(db, sql.c_str()) ? kNdxOk : kNdxFailed;
    // Rows go in by statements of many rows each, which saves most of the cost of a step.
    constexpr size_t kBatch = 64;
    auto prepareInsert = [&](size_t n) {
        std::string ins = "INSERT INTO keys(fold, ord, entry, key) VALUES ";
        for (size_t i = 0; i < n; ++i) ins += i ? ",(?,?,?,?)" : "(?,?,?,?)";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, ins.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            st = nullptr;
            result = kNdxFailed;
        }
        return st;
    };
    sqlite3_stmt* batch = result == kNdxOk ? prepareInsert(kBatch) : nullptr;
    // The rows of the statement being filled, copied, with their folds.
    NdxKeyRow pending[kBatch];
    char folds[kBatch][kNdxKeyLength];
    size_t held = 0;
    auto insertHeld = [&]() {
        sqlite3_stmt* st = held == kBatch ? batch : prepareInsert(held);
        for (size_t i = 0; st && i < held; ++i) {
            const NdxKeyRow& r = pending[i];
            for (size_t k = 0; k < r.length; ++k) folds[i][k] = static_cast<char>(fold[static_cast<unsigned char>(r.key[k])]);
            const int p = static_cast<int>(4 * i);
            sqlite3_bind_blob(st, p + 1, folds[i], r.length, SQLITE_STATIC);
            sqlite3_bind_int64(st, p + 2, r.order);
            sqlite3_bind_int64(st, p + 3, r.entry);
            sqlite3_bind_blob(st, p + 4, r.key, r.length, SQLITE_STATIC);
        }
        if (!st || Run(st) != SQLITE_DONE) result = kNdxFailed;
        if (st != batch) sqlite3_finalize(st);
        held = 0;
    };
    bool anyOrder = false;
    bool first = true;
    NdxKeyRow last{};
    size_t added = 0;
    while (result == kNdxOk) {
        std::span<const NdxKeyRow> rows;
        if (!next(rows)) {
            result = kNdxFailed;
            break;
        }
        if (rows.empty()) break;
        for (size_t i = 0; result == kNdxOk && i < rows.size(); ++i) {
            NdxKeyRow r = rows[i];
            if (r.order < 0) r.order = 0;
            if (r.length > kNdxKeyLength) r.length = static_cast<uint8_t>(kNdxKeyLength);
            const int c = first ? 1 : CompareKeyRows(r, last, fold);
            if (c < 0) result = kNdxFailed;
            if (c <= 0) continue;  // out of order, or the same key of the same entry again
            first = false;
            last = r;
            anyOrder = anyOrder || r.order != 0;
            pending[held++] = r;
            if (held == kBatch) insertHeld();
            if (cancel && (++added & 0x3FFF) == 0 && cancel->load()) result = kNdxCancelled;
        }
    }
    if (result == kNdxOk && held > 0) insertHeld();
    sqlite3_finalize(batch);
    if (result == kNdxOk && cancel && cancel->load()) result = kNdxCancelled;
    // Keys of other orders than 0 are found by entry (see the top of this file).
    if (result == kNdxOk && anyOrder && !Exec(db, kByEntrySql)) result = kNdxFailed;
    if (result == kNdxOk && !Exec(db, "COMMIT")) result = kNdxFailed;
    if (sqlite3_close(db) != SQLITE_OK && result == kNdxOk) result = kNdxFailed;
    if (result != kNdxOk) RemoveDbFiles(tmp, true);
    return result;
}

}  // namespace

int AddRowsInto(const std::string& tmp, int64_t keysBefore, std::vector<NdxKeyRow>& rows,
                const std::function<bool(size_t added)>& progress) {
    if (!HeaderIsOurs(tmp)) return kNdxMissing;
    sqlite3* db = OpenDb(tmp, false);
    if (!db) return kNdxMissing;
    bool byEntry = false;
    int64_t keys = -1;
    sqlite3_stmt* count = nullptr;
    if (SchemaIsOurs(db, byEntry) && !byEntry &&
        sqlite3_prepare_v2(db, "SELECT count(*) FROM keys", -1, &count, nullptr) == SQLITE_OK && sqlite3_step(count) == SQLITE_ROW)
        keys = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    if (keys != keysBefore) {
        sqlite3_close(db);
        return kNdxMissing;
    }
    // In key order the inserts touch the pages of the tree one after the other.
    const auto& fold = FoldTable();
    std::sort(rows.begin(), rows.end(), [&](const NdxKeyRow& a, const NdxKeyRow& b) { return CompareKeyRows(a, b, fold) < 0; });
    int result = Exec(db, "PRAGMA journal_mode=OFF; BEGIN") ? kNdxOk : kNdxFailed;
    sqlite3_stmt* ins = nullptr;
    if (result == kNdxOk && sqlite3_prepare_v2(db, kStmtSql[kInsert], -1, &ins, nullptr) != SQLITE_OK) result = kNdxFailed;
    char folded[kNdxKeyLength];
    for (size_t i = 0; result == kNdxOk && i < rows.size(); ++i) {
        const NdxKeyRow& r = rows[i];
        const size_t n = std::min<size_t>(r.length, kNdxKeyLength);
        for (size_t k = 0; k < n; ++k) folded[k] = static_cast<char>(fold[static_cast<unsigned char>(r.key[k])]);
        sqlite3_bind_blob(ins, 1, folded, static_cast<int>(n), SQLITE_STATIC);
        sqlite3_bind_int64(ins, 2, r.order < 0 ? 0 : r.order);
        sqlite3_bind_int64(ins, 3, r.entry);
        sqlite3_bind_blob(ins, 4, r.key, static_cast<int>(n), SQLITE_STATIC);
        if (Run(ins) != SQLITE_DONE) result = kNdxFailed;
        if (result == kNdxOk && progress && ((i + 1) & 0xFFF) == 0 && !progress(i + 1)) result = kNdxCancelled;
    }
    sqlite3_finalize(ins);
    if (result == kNdxOk && !Exec(db, "COMMIT")) result = kNdxFailed;
    if (sqlite3_close(db) != SQLITE_OK && result == kNdxOk) result = kNdxFailed;
    return result;
}

int BuildNDXInto(const std::string& tmp, std::vector<NdxKeyRow>& rows, const std::atomic<bool>* cancel) {
    const auto& fold = FoldTable();
    for (NdxKeyRow& r : rows)
        if (r.order < 0) r.order = 0;
    const auto less = [&](const NdxKeyRow& a, const NdxKeyRow& b) { return CompareKeyRows(a, b, fold) < 0; };
    if (!std::is_sorted(rows.begin(), rows.end(), less)) std::sort(rows.begin(), rows.end(), less);
    bool given = false;
    return WriteRowsInto(tmp, [&](std::span<const NdxKeyRow>& out) {
        out = given ? std::span<const NdxKeyRow>() : std::span<const NdxKeyRow>(rows);
        given = true;
        return true;
    }, cancel);
}

int BuildNDX(const std::string& path, std::vector<NdxKeyRow>& rows, const std::atomic<bool>* cancel) {
    const std::string tmp = ResolvePath(path) + ".new";
    RemoveDbFiles(tmp, true);
    return BuildNDXInto(tmp, rows, cancel);
}

int BuildNDXFrom(const std::string& path, const NdxRowSource& next, const std::atomic<bool>* cancel) {
    const std::string tmp = ResolvePath(path) + ".new";
    RemoveDbFiles(tmp, true);
    return WriteRowsInto(tmp, next, cancel);
}

int PlaceNDX(const std::string& path, bool keep) {
    const std::string real = ResolvePath(path);
    const std::string tmp = real + ".new";
    if (!keep) {
        RemoveDbFiles(tmp, true);
        return kNdxOk;
    }
    RemoveDbFiles(real, false);  // a journal of the file replaced must not touch the new one
    if (FaultCheck(FaultOp::Rename) == 0 && std::rename(tmp.c_str(), real.c_str()) == 0) return kNdxOk;
    RemoveDbFiles(tmp, true);
    return kNdxFailed;
}
