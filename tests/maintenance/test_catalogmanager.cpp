// The catalog manager's list and commands, run through scripted prompts and messages.
#include <sys/wait.h>
#include <spawn.h>

#include <filesystem>

#include "dbase/dbftest.h"
#include "entry/attachments.h"
#include "entry/textscreen.h"
#include "maintenance/copyentries.h"
#include "maintenance/purge.h"
#include "manager_fixture.h"
#include "rewritekit.h"
#include "storage/faultpoints.h"
#include "storage/fieldindex.h"
#include "storage/macrofile.h"
#include "storage/memofile.h"
#include "storage/reportfile.h"
#include "storage/text1252.h"

namespace fs = std::filesystem;

namespace {

// Book layout for the manager tests. Title is field 0 and a key field, Author is field 1 and a
// plain field, and Year is field 2 with kKeySumField. So MakeBooks writes index files for fields 0
// and 2 only, and a file for field 1 appears only where a test writes one itself.
const std::vector<FieldSpec> kBookFields = {{"Title", 10, kKeyField}, {"Author", 20}, {"Year", 4, kKeySumField}};

// Builds n rows "Book 1" … "Book n", all by "Someone" and all from "1999", so every Year key ties.
// n = 0 gives an empty vector, a catalog with no entries.
std::vector<std::vector<std::string>> Entries(int n) {
    std::vector<std::vector<std::string>> e;
    for (int i = 1; i <= n; ++i) e.push_back({"Book " + std::to_string(i), "Someone", "1999"});
    return e;
}

// BOOKS (entries as given) with its macro and memo files and its two key indexes.
void MakeBooks(const std::string& dir, const Text& name = "BOOKS", int entries = 3) {
    // The catalog is made first, and the side files are written afterwards as plain bytes. The two
    // index files hold placeholder text, not index data. Tests that use MakeBooks compare those
    // files only by digest or by whether they exist, and never walk them as indexes.
    MakeTestCatalog(dir, name, kBookFields, Entries(entries));
    // The macro and memo contents matter only as bytes. Rename, Backup and Delete tests follow
    // them by digest to see that each file moved, was copied or was removed whole.
    WriteFileBytes(JoinPath(dir, name + ".MCR"), std::string(2100, 'm'));
    WriteFileBytes(JoinPath(dir, name + ".MEM"), "memo bytes");
    // IndexFileName(k, name) gives the file for field k. The Delete test further down expects
    // BOOKSX00.WDX, BOOKSX01.WDX and BOOKSX02.WDX for fields 0 to 2 of BOOKS.
    WriteFileBytes(JoinPath(dir, IndexFileName(0, name)), "title index");
    WriteFileBytes(JoinPath(dir, IndexFileName(2, name)), "year index");
}

// Every file of a directory but the INI file (not its subfolders) with its digest.
std::map<std::string, std::string> Digests(const std::string& dir) {
    // Maps each file name to its digest. Two directories, or one directory before and after a
    // command, can then be compared with a single map equality. ZEL.INI is left out, so rewriting
    // it does not count as a change to the catalog's files.
    std::map<std::string, std::string> d;
    // directory_iterator does not recurse, and is_regular_file skips folders. So a BACKUP folder
    // inside the catalog directory never enters the map, and the originals can be compared
    // directly with a backup's copies.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().filename() != "ZEL.INI")
            d[e.path().filename().string()] = FileDigest(e.path().string());
    return d;
}

// Runs a program with its arguments, no shell; answers its exit status.
int RunDirect(const std::string& program, const std::vector<std::string>& args) {
    // argv[0] is the program path itself. The const_casts only meet posix_spawn's char* const[]
    // signature. Every pointer refers to a string the caller keeps alive until waitpid returns.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // No shell is involved, so an argument such as "…/my books; x/BOOKS" reaches the program as
    // one argument with the blank and the semicolon kept literally. A spawn failure gives -1,
    // which cannot be confused with the helper's own exit codes 1 and 2.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    // A waitpid failure, or a child ended by a signal rather than by exit, also gives -1.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// One character per button, in the fixed order New, Select, Rename, Delete, Backup, ReserveSpace,
// ChangeFormat, ImportDBase: 'x' when enabled, '.' when not. For example, "x......x" means only
// New and ImportDBase are on.
std::string ButtonText(const ManagerButtons& b) {
    std::string s;
    for (bool on : {b.New, b.Select, b.Rename, b.Delete, b.Backup, b.ReserveSpace, b.ChangeFormat, b.ImportDBase})
        s += on ? 'x' : '.';
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// The list
// ---------------------------------------------------------------------------

TEST_F(ManagerTest, ListShowsCatalogsWithCountsAndSkipsOtherDataFiles) {
    // BOOKS has 12 entries, so its line reads "BOOKS   \t12". The name is padded to eight
    // characters and followed by a tab and the entry count.
    MakeBooks(dir.path(), "BOOKS", 12);
    MakeTestCatalog(dir.path(), "music", kBookFields, Entries(1));
    fs::rename(dir / "music.DAT", dir / "music.dat");
    fs::rename(dir / "music.SET", dir / "music.set");
    // ORPHAN has a data file but no settings file. The list reports "Error loading catalog ORPHAN"
    // and gives it no line.
    MakeTestCatalog(dir.path(), "ORPHAN", kBookFields, {});
    fs::remove(dir / "ORPHAN.SET");
    // COLLECTION and TMP$$$ get byte copies of both BOOKS files, yet the expected list leaves them
    // out. Whether a catalog is listed is therefore decided by its name, not by the files being
    // valid.
    for (const char* other : {"COLLECTION", "TMP$$$"}) {
        fs::copy_file(dir / "BOOKS.DAT", dir / (std::string(other) + ".DAT"));
        fs::copy_file(dir / "BOOKS.SET", dir / (std::string(other) + ".SET"));
    }
    // The current catalog is named in lower case. The manager still highlights and labels it
    // MUSIC, so the match against the list ignores letter case.
    gCatalogName = "music";

    // Load is called after the files and gCatalogName are set up, because the list and the
    // highlight are read at that moment.
    manager.Load();
    EXPECT_EQ(LineTexts(), (std::vector<std::string>{"BOOKS   \t12", "MUSIC   \t1"}));
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"Error loading catalog ORPHAN"});
    EXPECT_EQ(manager.Highlighted(), "MUSIC");
    EXPECT_EQ(manager.CurrentLabel(), "MUSIC");
    EXPECT_FALSE(fs::exists(dir / "ORPHAN.SET"));  // reading the list creates nothing
    EXPECT_FALSE(fs::exists(dir / "MUSIC.DAT"));

    // A line is added only for a catalog whose two files exist (as after a cancelled New).
    WriteFileBytes(dir / "HALF.SET", std::string(1076, '\0'));
    // AddCatalog returns -1 and adds no line when either of the two files is missing. HALF has
    // only its settings file, and GHOST has neither. Neither call creates the missing file.
    EXPECT_EQ(manager.AddCatalog("HALF"), -1);
    EXPECT_EQ(manager.AddCatalog("GHOST"), -1);
    EXPECT_FALSE(fs::exists(dir / "HALF.DAT"));
    EXPECT_FALSE(fs::exists(dir / "GHOST.SET"));
    EXPECT_EQ(manager.Lines().size(), 2u);
}

// The four cases fix the rules. With no catalog only New and Import are on. With a catalog every
// button is on. In read-only use (SecurityCode -1) with no catalog nothing is on, and with a
// catalog only Select and Backup are on.
TEST_F(ManagerTest, ButtonStatesFollowTheListAndReadOnlyUse) {
    struct Case {
        bool catalog;
        bool readOnly;
        const char* buttons;  // New Select Rename Delete Backup Reserve ChangeFormat Import
    };
    const Case cases[] = {
        {false, false, "x......x"},
        {true, false, "xxxxxxxx"},
        {false, true, "........"},
        {true, true, ".x..x..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.buttons));
        TempDir here;
        // SecurityCode is 0 while the catalog is made, and is set to the case's value only
        // afterwards. The read-only setting therefore reaches only the manager built below.
        gSharedSettings.SecurityCode = 0;
        if (c.catalog) MakeBooks(here.path());
        gCatalogDir = here.path();
        gSharedSettings.SecurityCode = c.readOnly ? -1 : 0;
        CatalogManager m(host, forms);
        m.Load();
        EXPECT_EQ(ButtonText(m.Buttons()), c.buttons);
        // Selected gives the index of the chosen line: 0 for the one catalog, and -1 when the list
        // is empty.
        EXPECT_EQ(m.Selected(), c.catalog ? 0 : -1);
    }
}

// ---------------------------------------------------------------------------
// New
// ---------------------------------------------------------------------------

TEST_F(ManagerTest, NewCatalog) {
    // The fields are: typed, the name answered at the prompt; copy, the answer to the copy-format
    // question; editorOk, what the layout editor returns; datMade and setMade, which files of AAA
    // exist afterwards.
    struct Case {
        const char* what;
        Text typed;
        MsgAnswer copy;
        bool editorOk;
        std::vector<std::string> messages;
        bool datMade;
        bool setMade;
        bool emptyDir = false;  // no catalog in the directory before (and none open)
    };
    // The question names the highlighted catalog. In the empty-directory case nothing is
    // highlighted, the question is never asked, and messages is empty.
    const std::string copyQuestion = "Copy format from highlighted catalog BOOKS?";
    // "books" matches BOOKS whatever the case and is refused before the editor opens. A cancelled
    // editor leaves AAA.SET without AAA.DAT, which is the half state that AddCatalog refuses to
    // list.
    const Case cases[] = {
        {"name taken", "books", MsgAnswer::No, true, {"Catalog already exists. NEW Aborted."}, false, false},
        {"copy format", "aaa", MsgAnswer::Yes, true, {copyQuestion}, true, true},
        {"editor cancelled", "aaa", MsgAnswer::No, false, {copyQuestion}, false, true},
        {"own layout", "aaa", MsgAnswer::No, true, {copyQuestion}, true, true},
        {"first catalog of the directory", "aaa", MsgAnswer::No, true, {}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir here;
        if (c.emptyDir) {
            gCatalogDir = here.path();
        } else {
            MakeBooks(here.path(), "BOOKS", 12);
            // ALPHA gives the directory a second line. After New, AAA sorts in front of both, and
            // the checks read it from Lines().front().
            MakeBooks(here.path(), "ALPHA", 1);
            OpenAsCurrent(here.path(), "BOOKS");
        }
        const Text highlighted = c.emptyDir ? "" : "BOOKS";
        msgs.Clear();
        forms.captions.clear();
        CatalogManager m(host, forms);
        m.Load();
        ASSERT_EQ(m.Highlighted(), highlighted);
        ASSERT_EQ(ButtonText(m.Buttons()), c.emptyDir ? "x......x" : "xxxxxxxx");
        // Prompt and message answers are queued before New runs. The copy answer is queued only
        // when the question will be asked, that is, when a catalog is highlighted.
        prompts.Answer(c.typed);
        if (!c.emptyDir) msgs.Answer(c.copy);
        CatalogHeader seen;
        // The editor records gWorkHeader as handed over, so the test can check what New prepared.
        // For an own layout it then sets a field length and a record length, so that the layout
        // written to disk differs from a blank one.
        forms.editor = [&] {
            seen = gWorkHeader;
            if (c.copy == MsgAnswer::No) {
                gWorkHeader.FieldLength[3] = 5;
                gWorkHeader.RecordLength = 54;
            }
            return c.editorOk;
        };

        m.New();
        EXPECT_EQ(msgs.Texts(), c.messages);
        EXPECT_EQ(fs::exists(here / "AAA.DAT"), c.datMade);
        EXPECT_EQ(fs::exists(here / "AAA.SET"), c.setMade);
        // The first line of a directory is highlighted and the commands apply to it.
        EXPECT_EQ(m.Highlighted(), c.emptyDir ? "AAA" : "BOOKS");
        EXPECT_EQ(ButtonText(m.Buttons()), "xxxxxxxx");
        // New does not change the current catalog: gCatalogName is still BOOKS, or still empty in
        // an empty directory. Only the highlight moves to the first line of an empty directory.
        EXPECT_EQ(gCatalogName, highlighted);
        if (c.datMade) {
            EXPECT_EQ(forms.captions, std::vector<std::string>{"Catalog Setup  (AAA)"});
            EXPECT_EQ(m.Lines().front().text, "AAA     \t0");
            FieldDefs defs;
            CatalogHeader header;
            LoadCatalogDefinition(here.path(), "AAA", defs, header);
            EXPECT_EQ(header.EntryCount, 0);
            if (c.copy == MsgAnswer::Yes) {
                EXPECT_EQ(seen.EntryCount, 0);
                EXPECT_EQ(header.FieldLength[1], 20);
                EXPECT_EQ(defs[2].Type, kKeySumField);
            } else {
                EXPECT_EQ(seen.FieldLength, (std::array<int16_t, kFieldCount>{}));  // a blank layout
                EXPECT_EQ(header.FieldLength[3], 5);
                EXPECT_EQ(RTrim(defs[0].Name), "Line 1");
            }
        } else {
            EXPECT_EQ(m.Lines().size(), 2u);
        }
        // Only the refused name beeps; the other cases show at most the copy question.
        if (c.what == std::string("name taken")) {
            EXPECT_EQ(msgs.beeps, 1);
        }
        // The globals outlive the TempDir of each case, so open files and the current name are
        // cleared before the next case runs.
        CloseAllFiles();
        gCatalogName.clear();
    }
}

// ---------------------------------------------------------------------------
// Index files: names that would share them, and files left by earlier catalogs
// ---------------------------------------------------------------------------

TEST_F(ManagerTest, ANameWhoseIndexFilesWouldBeAnotherCatalogsIsRefused) {
    // The rule under test: both names are upper-cased and cut to six letters, and a shorter name
    // is filled up with X to six. For example, "ABC" becomes ABCXXX and "abcxx" becomes ABCXXX, so
    // they clash. "BOOK" becomes BOOKXX against BOOKSX, so it passes, and "ABCDE" becomes ABCDEX
    // against ABCDEF, so it passes.
    struct Case {
        Text existing;  // a catalog of the directory
        Text typed;
        bool shared;
        bool lowerCaseFiles = false;  // the existing catalog's files named in lower case
        Text filled = {};             // the six letters both give, where a name is filled up with X
    };
    const Case cases[] = {
        {"MYBOOKS1", "MYBOOKS2", true},  // eight letters, the first six alike
        {"MYBOOK", "MYBOOKS", true},     // six letters and seven
        {"MYBOOKS1", "mybooks2", true},  // typed in lower case
        {"MYBOOKS1", "MYBOOKS2", true, true},
        {"BOOKS", "BOOKSX", true, false, "BOOKSX"},  // shorter than six: filled up with X
        {"BOOKSX", "BOOKS", true, false, "BOOKSX"},
        {"ABC", "abcxx", true, false, "ABCXXX"},  // both filled
        {"CD", "CDXXXX12", true, false, "CDXXXX"},
        {"BOOKS", "BOOK", false},
        {"MYBOOKS1", "MYBOOLS1", false},  // the sixth letter differs
        {"ABCDEF", "ABCDE", false},
        {"MYBOOKS1", "MYBOO", false},
    };
    // Each case runs under all four commands. aborted holds the word each command's refusal
    // message uses, and both New variants say "NEW".
    enum Command { kNew, kNewCopyingLayout, kImport, kRename };
    const char* const commandNames[] = {"New", "New copying a layout", "Import", "Rename"};
    const char* const aborted[] = {"NEW", "NEW", "Import", "Rename"};
    for (const Case& c : cases) {
        for (int command : {kNew, kNewCopyingLayout, kImport, kRename}) {
            // The trace carries both names, the command and the lower-case flag, so a failure can
            // be tied to one pair and one command.
            SCOPED_TRACE(c.existing + " " + c.typed + " " + commandNames[command] + (c.lowerCaseFiles ? " lower" : ""));
            TempDir here;
            MakeBooks(here.path(), c.existing);
            // Lower-casing runs before ZZOTHER is made, so only the existing catalog's files,
            // including its index files, carry lower-case names. The clash check must still find
            // them.
            if (c.lowerCaseFiles) {
                for (const auto& e : fs::directory_iterator(here.path())) {
                    std::string lower = e.path().filename().string();
                    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                    fs::rename(e.path(), here / lower);
                }
            }
            // ZZOTHER is highlighted below. It is the catalog that Rename renames, and the catalog
            // whose layout "New copying a layout" takes.
            MakeBooks(here.path(), "ZZOTHER");  // the catalog renamed, and the layout copied
            // A one-record dBase file with a single 12-character NAME field, used as the source
            // for Import.
            WriteFileBytes(here / "IN.DBF", DbfBytes({{"NAME", 'C', 12}}, {" Ann         "}));
            const auto before = Digests(here.path());
            CatalogManager m(host, forms);
            m.ChangeDirectory(here.path());
            for (size_t i = 0; i < m.Lines().size(); ++i)
                if (m.Lines()[i].name == "ZZOTHER") m.SelectLine(static_cast<int>(i));
            msgs.Clear();
            forms.captions.clear();
            forms.chosen = here / "IN.DBF";
            // Only a blank layout, recognised by field 0 having length 0, is given a field, so New
            // without copying writes a usable catalog. A copied layout passes through unchanged.
            forms.editor = [] {
                if (gWorkHeader.FieldLength[0] == 0) {  // a blank layout
                    gWorkHeader.FieldLength[0] = 10;
                    gWorkHeader.RecordLength = 54;
                }
                return true;
            };
            prompts.Answer(c.typed);
            // A clashing name is refused before the copy question, so an answer is queued only
            // when the name passes and the command is one of the two New variants.
            if (!c.shared && command <= kNewCopyingLayout)
                msgs.Answer(command == kNew ? MsgAnswer::No : MsgAnswer::Yes);

            switch (command) {
                case kNew:
                case kNewCopyingLayout: m.New(); break;
                case kImport: m.ImportDBase(); break;
                case kRename: m.Rename(); break;
            }
            // Messages and file names use the upper-cased form of what was typed.
            const Text name = UpperCase1252(c.typed);
            if (c.shared) {
                // Only names that were filled up with X get the extra clause, which spells out the
                // six letters both names give.
                const std::string why = c.filled.empty()
                                            ? ""
                                            : ", and a shorter name is filled up with X: both names give " + c.filled;
                EXPECT_EQ(msgs.Texts(), std::vector<std::string>{
                                            "Catalog " + name + " would share its index files with catalog " +
                                            c.existing + " (index files are named after the first six letters "
                                            "of a catalog's name" + why + "). " + aborted[command] + " Aborted."});
                // A refusal beeps once, never opens the layout editor (no caption), and leaves
                // every file in the directory byte for byte as before.
                EXPECT_EQ(msgs.beeps, 1);
                EXPECT_TRUE(forms.captions.empty());
                EXPECT_EQ(Digests(here.path()), before);
            } else {
                // An accepted name makes the new data file. ZZOTHER.DAT is gone only when the
                // command renamed ZZOTHER.
                EXPECT_TRUE(FileExists(here / (name + ".DAT")));
                EXPECT_EQ(FileExists(here / "ZZOTHER.DAT"), command != kRename);
            }
        }
    }
}

// MYBOOKS1 and MYBOOKS2 give the same index file names. Neither Delete nor Rename of MYBOOKS1 may
// remove or rewrite those files, because their contents belong to MYBOOKS2.
TEST_F(ManagerTest, DeleteAndRenameLeaveTheIndexFilesThatAnotherCatalogNames) {
    // Two catalogs whose names agree in six letters, made before such a name was refused:
    // the index files are MYBOOKS2's (rebuilt last).
    for (const bool rename : {false, true}) {
        SCOPED_TRACE(rename ? "rename" : "delete");
        TempDir here;
        MakeTestCatalog(here.path(), "MYBOOKS1", kBookFields, {{"Cherry"}, {"Apple"}, {"Banana"}});
        MakeTestCatalog(here.path(), "MYBOOKS2", kBookFields, {{"Zebra"}, {"Yak"}});
        // MYBOOKS2's indexes are rebuilt last, so they are what the shared files hold.
        ASSERT_TRUE(RebuildAllIndexes(here.path(), "MYBOOKS2"));
        const std::string order = IndexOrder(here.path(), "MYBOOKS2", 0);
        // IndexOrder lists entry numbers in key order, each followed by a blank. Yak is entry 2
        // and Zebra is entry 1, so the result is "2 1 ".
        ASSERT_EQ(order, "2 1 ");
        const auto before = Digests(here.path());
        CatalogManager m(host, forms);
        m.ChangeDirectory(here.path());
        m.SelectLine(0);
        ASSERT_EQ(m.Highlighted(), "MYBOOKS1");
        msgs.Clear();
        if (rename) {
            prompts.Answer(Text("NOVELS"));
            // NOVELS does not share index names with MYBOOKS2. Its Title index comes from its own
            // entries: Apple (2), Banana (3), Cherry (1), which gives "2 3 1 ".
            m.Rename();
            EXPECT_TRUE(FileExists(here / "NOVELS.DAT"));
            // The renamed catalog has indexes of its own, made from its entries.
            EXPECT_EQ(IndexOrder(here.path(), "NOVELS", 0), "2 3 1 ");
        } else {
            msgs.Answer(MsgAnswer::Yes);
            m.Delete();
        }
        EXPECT_FALSE(FileExists(here / "MYBOOKS1.DAT"));
        const auto after = Digests(here.path());
        // Fields 0 and 2 are the key fields of kBookFields. Both shared index files must be
        // byte-identical afterwards and still walk in MYBOOKS2's order.
        for (int k : {0, 2}) EXPECT_EQ(after.at(IndexFileName(k, "MYBOOKS2")), before.at(IndexFileName(k, "MYBOOKS2")));
        EXPECT_EQ(IndexOrder(here.path(), "MYBOOKS2", 0), order);
        CloseAllFiles();
    }
}

// Files an earlier catalog of the name left behind (index files, in any letter case, also
// of a field that was no key field; its macros and memos) are not taken over by New or
// Import: the new catalog has no keys, plays no macros and starts a memo file of its own.
TEST_F(ManagerTest, ANewCatalogTakesNoFileOfAnEarlierOneOfItsName) {
    // Each pass first builds a real BOOKS catalog with indexes and deletes it. It then plants
    // strays under the same name and checks that New or Import neither keeps nor uses them.
    enum Command { kNew, kImport };
    for (int command : {kNew, kImport}) {
        SCOPED_TRACE(command == kNew ? "new" : "import");
        TempDir here;
        gCatalogDir = here.path();
        MakeTestCatalog(here.path(), "BOOKS", kBookFields, {{"Cherry", "Ann"}, {"Apple", "Bob"}});
        ASSERT_TRUE(RebuildAllIndexes(here.path(), "BOOKS"));
        // The sort leaves an index for a field that is not a key field.
        const int h = OpenFieldIndex(1, "BOOKS", 2);
        AddIndexKey(h, "Ann", 1, 0);
        AddIndexKey(h, "Bob", 2, 0);
        CloseIndexFile(h);
        ASSERT_EQ(IndexOrder(here.path(), "BOOKS", 1), "1 2 ");
        // The hand-made index bytes are kept and written later under several stray names, so the
        // strays are well-formed index files rather than junk.
        const std::string leftover = ReadFileBytes(here / "BOOKSX01.WDX");
        CatalogManager m(host, forms);
        m.ChangeDirectory(here.path());
        msgs.Clear();
        msgs.Answer(MsgAnswer::Yes);
        m.Delete();
        // After Delete, no index file of any field number from 0 to kMaxFieldNo is left, whether
        // the field is a key field or not.
        for (int k = 0; k <= kMaxFieldNo; ++k) EXPECT_FALSE(FileExists(here / IndexFileName(k, "BOOKS"))) << k;
        if (command == kNew) {
            // Delete, then New of the same name with Author a key field.
            forms.editor = [] {
                // The editor makes Author a key field with lengths 10 and 20. The new catalog has
                // no entries, so its Author index must walk empty. The catalog is then deleted
                // again before the strays are planted.
                gWorkHeader.FieldLength[0] = 10;
                gWorkHeader.FieldLength[1] = 20;
                gWorkHeader.RecordLength = 54;
                gWorkFieldDefs[1].Type = kKeyField;
                return true;
            };
            prompts.Answer(Text("BOOKS"));
            m.New();
            ASSERT_TRUE(FileExists(here / "BOOKS.DAT"));
            EXPECT_EQ(IndexOrder(here.path(), "BOOKS", 1), "");
            msgs.Answer(MsgAnswer::Yes);
            m.Delete();
        }
        // Files an earlier version left behind go too, in any letter case.
        const std::vector<std::string> strays = {"BOOKSX01.WDX", "booksx01.wdx", "booksx05.wdx", "BOOKS.MCR", "books.mem"};
        for (const std::string& f : strays) WriteFileBytes(here / f, leftover);
        // A full macro file with "hello" at the start of the first slot and blanks elsewhere. This
        // is the stray that, if taken over, would put text into gMacro.
        Text macros(kMacroSlotBytes * kMacroSlots, ' ');
        macros.replace(0, 5, "hello");
        WriteFileBytes(here / "BOOKS.MCR", macros);
        WriteFileBytes(here / "books.mem", Text(kMemoBytes, 'm'));
        prompts.Answer(Text("BOOKS"));
        if (command == kNew) {
            m.New();
        } else {
            WriteFileBytes(here / "IN.DBF", DbfBytes({{"NAME", 'C', 12}}, {" Ann         "}));
            forms.chosen = here / "IN.DBF";
            m.ImportDBase();
        }
        EXPECT_TRUE(FileExists(here / "BOOKS.DAT"));
        // The new catalog's field 1 index walks empty even though a stray Author index held keys
        // under the same name.
        EXPECT_EQ(IndexOrder(here.path(), "BOOKS", 1), "");
        for (const std::string& f : strays) EXPECT_FALSE(fs::exists(here / f)) << f;

        // Selected, the catalog keeps the macros in memory and starts its memo file anew.
        for (Text& macro : gMacro) macro.clear();
        // gMacro is cleared before Select, so any non-empty slot afterwards could only come from a
        // macro file left on disk.
        m.SelectLine(0);
        ASSERT_EQ(m.Highlighted(), "BOOKS");
        m.Select();
        ASSERT_EQ(gCatalogName, "BOOKS");
        for (const Text& macro : gMacro) EXPECT_EQ(macro, "");
        TextScreen screen;
        gEntry = Entry{};
        gCurrentEntry = 1;
        // Writing the first memo gives record 1, and the memo file holds exactly that one padded
        // record. The planted kMemoBytes of 'm' were not kept in front of it.
        ASSERT_TRUE(WriteMemo(screen, "a memo"));
        EXPECT_EQ(gEntry.MemoRecord, 1);
        EXPECT_EQ(ReadFileBytes(here / "BOOKS.MEM"), PadOrCut("a memo", kMemoBytes));
        CloseAllFiles();
        gCatalogName.clear();
        gDataFile = 0;
    }
}

// ---------------------------------------------------------------------------
// Select
// ---------------------------------------------------------------------------

TEST_F(ManagerTest, SelectTheSameCatalogWritesItsSettingsAndReadsThemBack) {
    // Settings changed only in memory must survive selecting the same catalog again: Select writes
    // them and reads them back. It also leaves exactly one file open rather than a second handle
    // to BOOKS.
    MakeBooks(dir.path());
    OpenAsCurrent(dir.path(), "BOOKS");
    // Sorted = 1 shows up after Select as the "SORTED" panel text, so the panel is set from the
    // settings.
    gSettings.PageLength = 33;
    gSettings.Sorted = 1;
    manager.Load();
    manager.Select();
    EXPECT_GT(gDataFile, 0);
    EXPECT_EQ(OpenFileCount(), 1);
    EXPECT_EQ(gSettings.PageLength, 33);
    EXPECT_EQ(host.panels["Sorted"], "SORTED");
    EXPECT_EQ(host.enabled, 0);  // a catalog was open: the commands were on already
    EXPECT_EQ(CurrentDB(), dir / "BOOKS");
    EXPECT_EQ(manager.CurrentLabel(), "BOOKS");
}

// BROKEN is refused when opened. Select must then reopen BOOKS with its own header (Author length
// 20) rather than leave no catalog open.
TEST_F(ManagerTest, SelectARefusedCatalogReopensThePreviousOne) {
    MakeBooks(dir.path(), "BOOKS");
    MakeBooks(dir.path(), "BROKEN");
    std::string bytes = ReadFileBytes(dir / "BROKEN.DAT");
    bytes[46] = 99;  // a record length that does not fit the field lengths
    WriteFileBytes(dir / "BROKEN.DAT", bytes);
    OpenAsCurrent(dir.path(), "BOOKS");
    Highlight("BROKEN");
    manager.Select();
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"The default catalog is invalid or missing. No catalog selected."});
    EXPECT_EQ(gCatalogName, "BOOKS");
    EXPECT_GT(gDataFile, 0);
    EXPECT_EQ(gHeader.FieldLength[1], 20);
    EXPECT_EQ(CurrentDB(), "?");  // not written
}

// The catalog's settings name report GONE, which has no file. Select warns once with a beep,
// clears gReportName and still opens the catalog.
TEST_F(ManagerTest, SelectFromNoCatalogEnablesTheCommandsAndReadsReportAndMacros) {
    MakeTestCatalog(dir.path(), "BOOKS", kBookFields, Entries(2), "GONE");
    // gMacro[0] starts as "old", so the check below shows that Select replaced the slots with
    // those read from BOOKS.MCR.
    gMacro[0] = "old";
    Text stored(kMacroSlotBytes * kMacroSlots, ' ');
    stored.replace(0, 5, "hello");
    WriteFileBytes(dir / "BOOKS.MCR", stored);
    manager.Load();
    manager.Select();
    EXPECT_EQ(host.enabled, 1);
    EXPECT_EQ(gCatalogName, "BOOKS");
    EXPECT_EQ(gCatalogDir, dir.path());
    // The only message is the report warning, so enabling the commands and reading the macros go
    // through without any message.
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"Report GONE is missing or invalid. No report selected."});
    EXPECT_EQ(msgs.beeps, 1);
    EXPECT_EQ(gReportName, "");
    EXPECT_NE(gMacro[0], "old");
    EXPECT_EQ(host.panels["Sorted"], "UNSORTED");
    EXPECT_EQ(CurrentDB(), dir / "BOOKS");
}

// ---------------------------------------------------------------------------
// Rename
// ---------------------------------------------------------------------------

TEST_F(ManagerTest, RenameCatalog) {
    // present is planted before the rename, and absent is removed from the old catalog. refused
    // marks a present data file, which must stop the rename. noFlag makes the rename that refuses
    // to replace fail with that error, as on a file system without the flag.
    struct Case {
        const char* what;
        Text oldName;
        Text newName;
        bool current;
        const char* present = nullptr;  // a file there before
        const char* absent = nullptr;   // a file of the old catalog removed before
        bool refused = false;           // present is a catalog's data file
        int noFlag = 0;                 // the rename that refuses to replace fails so (0: it works)
    };
    // Other files already under the new name do not stop the rename: each gives way to the
    // catalog's own file or is removed. A data file under the new name, in either case, does stop
    // it.
    const Case cases[] = {
        {"not current", "BOOKS", "NOVELS", false},
        {"current", "BOOKS", "NOVELS", true},
        {"six characters shared", "BOOKSAA", "BOOKSAB", false},
        {"data file present", "BOOKS", "NOVELS", true, "NOVELS.DAT", nullptr, true},
        {"lower-case data file present", "BOOKS", "NOVELS", false, "novels.dat", nullptr, true},
        {"settings file left by a cancelled New", "BOOKS", "NOVELS", false, "NOVELS.SET"},
        {"index file left", "BOOKS", "NOVELS", true, "NOVELS02.WDX"},
        {"index file left of a field without one", "BOOKS", "NOVELS", false, "NOVELS05.WDX"},
        {"lower-case memo file left", "BOOKS", "NOVELS", false, "novels.mem"},
        {"memo file left that the old catalog lacks", "BOOKS", "NOVELS", false, "NOVELS.MEM", "BOOKS.MEM"},
        {"macro file left that the old catalog lacks", "BOOKS", "NOVELS", true, "NOVELS.MCR", "BOOKS.MCR"},
        {"file system without the flag", "BOOKS", "NOVELS", true, nullptr, nullptr, false, EINVAL},
        {"file system without the flag, a file left", "BOOKS", "NOVELS", false, "NOVELS.SET", nullptr, false, EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir here;
        MakeBooks(here.path(), c.oldName, 3);
        MakeBooks(here.path(), "OTHER", 1);
        if (c.present) WriteFileBytes(here / c.present, "left behind");
        if (c.absent) fs::remove(here / c.absent);
        if (c.current) OpenAsCurrent(here.path(), c.oldName);
        const auto before = Digests(here.path());
        CatalogManager m(host, forms);
        m.ChangeDirectory(here.path());
        for (size_t i = 0; i < m.Lines().size(); ++i)
            if (m.Lines()[i].name == c.oldName) m.SelectLine(static_cast<int>(i));
        msgs.Clear();  // the list's word on a data file without settings
        prompts.Answer(c.newName);

        // The fault is armed only around Rename and disarmed right after, so the checks and the
        // next case run with normal file calls.
        if (c.noFlag) ArmMissingFeature(FsFeature::NoReplaceRename, c.noFlag);
        m.Rename();
        DisarmFaults();
        const auto after = Digests(here.path());
        if (c.refused) {
            EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"Catalog already exists. Rename Aborted."});
            EXPECT_EQ(after, before);
            EXPECT_EQ(m.Highlighted(), c.oldName);
        } else {
            EXPECT_TRUE(msgs.Texts().empty());
            // For each of the four catalog files the old name is gone. A file the old catalog had
            // reappears byte-identical under the new name. One it lacked does not exist under the
            // new name either, so a stray left there is removed.
            for (const char* ext : {".DAT", ".SET", ".MCR", ".MEM"}) {
                EXPECT_FALSE(after.count(c.oldName + ext)) << ext;
                if (before.count(c.oldName + ext))
                    EXPECT_EQ(after.at(c.newName + ext), before.at(c.oldName + ext)) << ext;
                else
                    EXPECT_FALSE(after.count(c.newName + ext)) << ext;  // what was left is gone
            }
            // For "BOOKSAA" and "BOOKSAB", both names give the same six letters, so the old and
            // new index file names are equal. The file stays where it is, with count 1, instead of
            // being removed.
            for (int k : {0, 2}) {
                const std::string oldIndex = IndexFileName(k, c.oldName), newIndex = IndexFileName(k, c.newName);
                EXPECT_EQ(after.at(newIndex), before.at(oldIndex));
                EXPECT_EQ(after.count(oldIndex), oldIndex == newIndex ? 1u : 0u);
            }
            // No file in the directory still holds the planted "left behind" bytes.
            if (c.present)  // given way to the catalog's own file, or removed
                for (const auto& [file, digest] : after) EXPECT_NE(digest, before.at(c.present)) << file;
            EXPECT_EQ(m.Highlighted(), c.newName);
            EXPECT_EQ(m.Lines().size(), 2u);
        }
        // OTHER is made in every case and its data file must never change.
        EXPECT_EQ(after.at("OTHER.DAT"), before.at("OTHER.DAT"));
        if (c.current) {
            const Text now = c.refused ? c.oldName : c.newName;
            EXPECT_EQ(gCatalogName, now);
            EXPECT_GT(gDataFile, 0);
            if (!c.refused) {
                EXPECT_EQ(m.CurrentLabel(), now);
                EXPECT_EQ(CurrentDB(), here / now);
            }
        } else {
            EXPECT_EQ(gCatalogName, "");
        }
        CloseAllFiles();
        gCatalogName.clear();
        gDataFile = 0;
        // The INI is removed so that the next case does not start with a CurrentDB pointing into a
        // deleted TempDir.
        fs::remove(gIniPath);
    }
}

// ---------------------------------------------------------------------------
// Delete
// ---------------------------------------------------------------------------

TEST_F(ManagerTest, DeleteTheCurrentCatalogRemovesItsFilesAndClosesIt) {
    // OTHER keeps the list non-empty after BOOKS goes, so the second Delete below shows the
    // empty-list state.
    MakeBooks(dir.path(), "BOOKS");
    MakeBooks(dir.path(), "OTHER");
    // An index file for field 1, which is not a key field, is planted to check that Delete removes
    // it as well.
    WriteFileBytes(dir / IndexFileName(1, "BOOKS"), "not a key field's index");
    OpenAsCurrent(dir.path(), "BOOKS");
    host.panels["Sorted"] = "UNSORTED";
    manager.Load();
    ASSERT_EQ(manager.Highlighted(), "BOOKS");
    msgs.Answer(MsgAnswer::Yes);
    manager.Delete();
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"Really want to delete catalog BOOKS?"});
    // Deleting the current catalog clears the Sorted panel, which was set to UNSORTED beforehand.
    EXPECT_EQ(host.panels["Sorted"], "");
    // Every field's index file goes, a key field's or not (the sort leaves those).
    for (const char* f : {"BOOKS.DAT", "BOOKS.SET", "BOOKS.MCR", "BOOKS.MEM", "BOOKSX00.WDX", "BOOKSX01.WDX",
                          "BOOKSX02.WDX"})
        EXPECT_FALSE(fs::exists(dir / f)) << f;
    EXPECT_EQ(gCatalogName, "");
    EXPECT_EQ(gDataFile, 0);
    EXPECT_EQ(OpenFileCount(), 0);
    EXPECT_EQ(manager.CurrentLabel(), "");
    EXPECT_EQ(CurrentDB(), "");
    EXPECT_FALSE(host.screen.catalogCommands);
    EXPECT_EQ(LineTexts(), std::vector<std::string>{"OTHER   \t3"});
    EXPECT_EQ(manager.Selected(), 0);

    // Deleting the last catalog empties the list, and the buttons fall back to New and Import
    // only.
    msgs.Answer(MsgAnswer::Yes);
    manager.Delete();
    EXPECT_TRUE(manager.Lines().empty());
    EXPECT_EQ(ButtonText(manager.Buttons()), "x......x");
}

// A catalog named books in another directory must not be treated as the current BOOKS.
// IsCurrentCatalog compares the directory as well as the name.
TEST_F(ManagerTest, ACatalogOfTheSameNameElsewhereIsNotTheCurrentOne) {
    TempDir elsewhere;
    MakeBooks(dir.path(), "BOOKS");
    MakeBooks(elsewhere.path(), "books");
    OpenAsCurrent(dir.path(), "BOOKS");
    manager.ChangeDirectory(elsewhere.path());
    // The match ignores the name's case and a "/./" or trailing slash in the directory, but not a
    // different directory.
    EXPECT_FALSE(IsCurrentCatalog(elsewhere.path(), "BOOKS"));
    EXPECT_TRUE(IsCurrentCatalog(dir.path() + "/./", "books"));

    msgs.Answer(MsgAnswer::Yes);
    // Delete runs in the other directory, so only elsewhere's files go. The current BOOKS stays
    // open with its commands on, and CurrentDB is not written.
    manager.Delete();
    EXPECT_FALSE(fs::exists(elsewhere / "books.DAT"));
    EXPECT_TRUE(fs::exists(dir / "BOOKS.DAT"));
    EXPECT_EQ(gCatalogName, "BOOKS");
    EXPECT_GT(gDataFile, 0);
    EXPECT_TRUE(host.screen.catalogCommands);
    EXPECT_EQ(CurrentDB(), "?");
}

// ---------------------------------------------------------------------------
// Reserve Space
// ---------------------------------------------------------------------------

TEST_F(ManagerTest, ReserveSpaceAsksTheSizeAndWritesBlankSlotsAfterTheLastEntry) {
    // typed is the number of slots entered at the prompt. asked is the size in K that the question
    // shows. recordLength is the catalog's record length for those fields.
    struct Case {
        std::vector<FieldSpec> fields;
        const char* typed;
        const char* asked;
        int recordLength;
    };
    // Worked sizes: 10 × 54 = 540 bytes, and 540/1024 ≈ 0.53 gives ".5". 8 × 128 = 1024 bytes
    // gives "1.". 80 × 158 = 12640 bytes, and 12640/1024 ≈ 12.34 gives "12.3". 0 slots gives ".".
    const Case cases[] = {
        {{{"A", 10}, {"B", 20}}, "10", ".5", 54},
        {{{"A", 10}, {"B", 20}}, "0", ".", 54},
        {{{"A", 64}, {"B", 47}}, "8", "1.", 128},
        {{{"A", 64}, {"B", 64}, {"C", 13}}, "80", "12.3", 158},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        TempDir here;
        // Two entries make the file three record lengths long, since the header takes the space of
        // one record, as the assertion below checks.
        MakeTestCatalog(here.path(), "BOOKS", c.fields, {{"x", "y"}, {"z"}});
        const std::string before = ReadFileBytes(here / "BOOKS.DAT");
        ASSERT_EQ(before.size(), 3u * c.recordLength);
        CatalogManager m(host, forms);
        m.ChangeDirectory(here.path());
        prompts.Answer(Text(c.typed));
        msgs.Clear();
        msgs.Answer(MsgAnswer::Yes);
        m.ReserveSpace();
        // The prompt allows at most four characters, so at most 9999 slots can be asked for.
        EXPECT_EQ(prompts.asked.back().maxLength, 4);
        EXPECT_EQ(msgs.Texts(), std::vector<std::string>{std::string(c.asked) + " K will be used. Proceed?"});
        const std::string after = ReadFileBytes(here / "BOOKS.DAT");
        const size_t n = static_cast<size_t>(std::stoi(c.typed));
        ASSERT_EQ(after.size(), before.size() + n * c.recordLength);
        EXPECT_EQ(after.substr(0, before.size()), before);  // header and entries unchanged
        int sum = 0;
        for (const FieldSpec& f : c.fields) sum += f.length;
        // Each reserved slot is four zero bytes, then blanks over the total field length, then
        // zeros up to the record length. For A10 and B20 that is 4 + 30 blanks + 20 zeros = 54.
        std::string slot(4, '\0');
        slot += std::string(static_cast<size_t>(sum), ' ');
        slot += std::string(static_cast<size_t>(c.recordLength - 4 - sum), '\0');
        for (size_t i = 0; i < n; ++i) EXPECT_EQ(after.substr(before.size() + i * c.recordLength, c.recordLength), slot);
    }
}

// Two refusals. A data file whose last entry is cut short fails to load, so nothing is asked or
// written. With the file whole again, answering No after the question leaves it byte-identical.
TEST_F(ManagerTest, ReserveSpaceRefusesADamagedCatalogAndStopsOnNo) {
    MakeTestCatalog(dir.path(), "BOOKS", kBookFields, Entries(2));
    std::string bytes = ReadFileBytes(dir / "BOOKS.DAT");
    WriteFileBytes(dir / "BOOKS.DAT", bytes.substr(0, bytes.size() - 10));  // the last entry cut short
    manager.Load();
    prompts.Answer(Text("5"));
    // The file is checked before the size question: the load error is the only message, and the
    // file keeps its cut length.
    manager.ReserveSpace();
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"Error loading catalog BOOKS"});
    EXPECT_EQ(ReadFileBytes(dir / "BOOKS.DAT").size(), bytes.size() - 10);

    WriteFileBytes(dir / "BOOKS.DAT", bytes);
    msgs.Clear();
    prompts.Answer(Text("5"));
    // The single message is the size question, answered No here.
    msgs.Answer(MsgAnswer::No);
    manager.ReserveSpace();
    EXPECT_EQ(msgs.Texts().size(), 1u);
    EXPECT_EQ(ReadFileBytes(dir / "BOOKS.DAT"), bytes);
}

// One decimal, rounded. A leading zero before the point is dropped, and a fraction that rounds to
// zero shows only the point: 1.0 gives "1.", 0.96 rounds to "1.", and 0.0 gives ".".
TEST(ReserveSizeText, FollowsThePatternWithOneDecimal) {
    EXPECT_EQ(ReserveSizeText(0.52f), ".5");
    EXPECT_EQ(ReserveSizeText(1.0f), "1.");
    EXPECT_EQ(ReserveSizeText(12.34f), "12.3");
    EXPECT_EQ(ReserveSizeText(0.0f), ".");
    EXPECT_EQ(ReserveSizeText(0.96f), "1.");
    // The largest size the tests reach: 9999 slots × 158 bytes = 1579842 bytes, and 1579842/1024 ≈
    // 1542.81 gives "1542.8".
    EXPECT_EQ(ReserveSizeText(9999.0f * 158 / 1024), "1542.8");
}

// ---------------------------------------------------------------------------
// Backup
// ---------------------------------------------------------------------------

TEST_F(ManagerTest, BackupHandsThePathOverAsOneArgumentWithTheCatalogClosed) {
    // The directory name holds a blank and a semicolon, so the path handed to the helper must stay
    // one argument, with nothing split or interpreted.
    const std::string odd = dir / "my books; x";
    fs::create_directory(odd);
    MakeBooks(odd, "BOOKS");
    OpenAsCurrent(odd, "BOOKS");
    manager.ChangeDirectory(odd);
    fs::create_directories(odd + "/BACKUP/BOOKS-20240101-120000");  // an earlier backup
    int openDuringRun = -1;
    // The runner stands in for the helper. It records how many files are open while it runs, and
    // makes a newer backup folder beside the one already present.
    runner.onRun = [&](const std::string&, const std::vector<std::string>&) {
        openDuringRun = OpenFileCount();
        fs::create_directory(odd + "/BACKUP/BOOKS-20250101-120000");
        return 0;
    };
    manager.Backup();
    ASSERT_EQ(runner.calls.size(), 1u);
    EXPECT_EQ(runner.calls[0].program, "/opt/zel/durevar");
    EXPECT_EQ(runner.calls[0].args, std::vector<std::string>{odd + "/BOOKS"});
    // No file is open while the helper runs. Afterwards the catalog is open again as the current
    // one.
    EXPECT_EQ(openDuringRun, 0);
    EXPECT_GT(gDataFile, 0);
    EXPECT_EQ(gCatalogName, "BOOKS");
    // The user is told where the copy went: the folder the helper made.
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].text, "Catalog BOOKS was backed up to " + odd + "/BACKUP/BOOKS-20250101-120000.");
    EXPECT_EQ(msgs.shown[0].icon, MsgIcon::Information);
    EXPECT_FALSE(hourglass.busy);
}

// Runs the helper built with the program, through RunDirect, against a catalog whose index files
// include one for a non-key field.
TEST_F(ManagerTest, BackupByTheRealHelperCopiesEveryFileByteForByte) {
    const std::string odd = dir / "my books; x";
    fs::create_directory(odd);
    MakeBooks(odd, "BOOKS");
    WriteFileBytes(JoinPath(odd, "BOOKSX01.WDX"), "not a key: still the catalog's name");
    manager.ChangeDirectory(odd);
    // backupHelper replaces the default helper path, checked in the test above, with the binary in
    // the build tree.
    manager.backupHelper = ZEL_BINARY_DIR "/src/durevar";
    runner.onRun = [](const std::string& program, const std::vector<std::string>& args) {
        return RunDirect(program, args);
    };
    manager.Backup();
    std::vector<fs::path> folders;
    for (const auto& e : fs::directory_iterator(odd + "/BACKUP")) folders.push_back(e.path());
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"Catalog BOOKS was backed up to " + folders[0].string() + "."});
    EXPECT_EQ(folders[0].filename().string().substr(0, 6), "BOOKS-");
    const auto copies = Digests(folders[0].string());
    auto originals = Digests(odd);
    EXPECT_EQ(copies, originals);
    // Seven files: DAT, SET, MCR, MEM, and index files 00, 01 and 02. The copies must equal the
    // originals; ZEL.INI and the BACKUP folder are not counted.
    EXPECT_EQ(copies.size(), 7u);

    // A second backup in the same second gets a folder of its own.
    manager.Backup();
    // Only folders are counted, so two backups taken in the same second need two distinct folders.
    size_t count = 0;
    for (const auto& e : fs::directory_iterator(odd + "/BACKUP")) count += e.is_directory();
    EXPECT_EQ(count, 2u);
}

// Status -1 is what RunDirect gives when the helper cannot be started, and 1 is a failure exit.
// Both must give the same message and leave the catalog open again.
TEST_F(ManagerTest, BackupThatFailsSaysSoAndReopensTheCatalog) {
    // The same fixture directory is reused across both statuses, and CloseAllFiles at the end of
    // each pass lets the next one open BOOKS afresh.
    for (int status : {-1, 1}) {
        SCOPED_TRACE(status);
        MakeBooks(dir.path());
        OpenAsCurrent(dir.path(), "BOOKS");
        manager.ChangeDirectory(dir.path());
        msgs.Clear();
        runner.status = status;
        manager.Backup();
        EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"The backup of catalog BOOKS failed."});
        EXPECT_GT(gDataFile, 0);
        CloseAllFiles();
    }
}

// Exit code 2 is for a name the helper rejects (too long, or containing ';'), and 1 is for a
// catalog that is not there. In none of these cases is a BACKUP folder made.
TEST(Durevar, RefusesABadNameAndAMissingCatalog) {
    TempDir here;
    const std::string helper = ZEL_BINARY_DIR "/src/durevar";
    // here / "…" yields a path string, used as the single catalog argument.
    EXPECT_EQ(RunDirect(helper, {here / "TOO-LONG-NAME"}), 2);
    EXPECT_EQ(RunDirect(helper, {here / "BAD;NAME"}), 2);
    EXPECT_EQ(RunDirect(helper, {here / "NONE"}), 1);
    EXPECT_FALSE(fs::exists(here / "BACKUP"));
}

// ---------------------------------------------------------------------------
// Import and opening the manager
// ---------------------------------------------------------------------------

// A taken name, and a file that the dBase reader refuses, make nothing: every file of the
// directory stays as it was and the list does not change.
TEST_F(ManagerTest, ImportRefusesATakenNameOrAnUnreadableFileAndListsTheNewCatalog) {
    // A dBase file with one 12-character NAME field and two records, so a successful import
    // reports two records and lists the catalog with 2 entries.
    const std::string people = DbfBytes({{"NAME", 'C', 12}}, {" Ann         ", " Bob         "});
    Text notDbase;
    // notDbase receives the reader's text for error 115. The refused-file case expects that text,
    // followed by the file's path.
    DbfErrorText(115, notDbase);
    struct Case {
        const char* what;
        bool books;  // BOOKS in the directory before
        Text typed;
        std::string dbf;  // the bytes of the file chosen
        std::vector<std::string> messages;  // {} for the refused file's
        std::vector<std::string> lines;
        Text highlighted;
    };
    // A case with empty messages expects the reader's refusal followed by "The catalog BADIMP was
    // not made from …", built below once the path of the chosen file is known.
    const Case cases[] = {
        {"name taken", true, "books", people, {"Catalog already exists. Import Aborted."}, {"BOOKS   \t3"}, "BOOKS"},
        {"a file the reader refuses", true, "badimp", "Titles of my songs, and who sang them\n", {}, {"BOOKS   \t3"}, "BOOKS"},
        {"beside another catalog", true, "people", people, {"DBASE contains 2 Records"}, {"BOOKS   \t3", "PEOPLE  \t2"},
         "BOOKS"},
        {"first catalog of the directory", false, "people", people, {"DBASE contains 2 Records"}, {"PEOPLE  \t2"},
         "PEOPLE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir here;
        if (c.books) MakeBooks(here.path());
        WriteFileBytes(here / "BAD.DBF", c.dbf);
        gCatalogDir = here.path();
        CatalogManager m(host, forms);
        m.Load();
        const auto before = Digests(here.path());
        const auto linesBefore = LineTexts(m);
        msgs.Clear();
        forms.chosen = here / "BAD.DBF";
        prompts.Answer(c.typed);
        m.ImportDBase();
        // The reader's text and the path are joined directly, so the expected line depends on
        // notDbase carrying its own separator.
        const std::vector<std::string> refused = {notDbase + "When Opening DBaseIII File: " + (here / "BAD.DBF"),
                                                  "The catalog BADIMP was not made from " + (here / "BAD.DBF") + "."};
        EXPECT_EQ(msgs.Texts(), c.messages.empty() ? refused : c.messages);
        EXPECT_EQ(LineTexts(m), c.lines);
        EXPECT_EQ(m.Highlighted(), c.highlighted);
        EXPECT_EQ(ButtonText(m.Buttons()), "xxxxxxxx");
        // When the list did not change, which covers both refusals, every file in the directory,
        // BAD.DBF included, must be byte-identical.
        if (LineTexts(m) == linesBefore) {
            EXPECT_EQ(Digests(here.path()), before);
        }
    }
}

// Opening the maintenance window first writes the current header to disk, so the entry count held
// in memory is what the window's code reads from the file.
TEST_F(ManagerTest, OpeningTheManagerTakesItsResultOverIntoTheMainWindow) {
    MakeBooks(dir.path());
    OpenAsCurrent(dir.path(), "BOOKS");
    gHeader.EntryCount = 2;  // as an entry command leaves it in memory
    // onShow runs while the window is shown. It checks the header on disk, then forgets the
    // current catalog as if the user had deleted it in the window.
    host.onShow = [&] {
        FieldDefs defs;
        CatalogHeader header;
        LoadCatalogDefinition(dir.path(), "BOOKS", defs, header);
        EXPECT_EQ(header.EntryCount, 2);  // the header was written first
        gCatalogName.clear();
    };
    OpenCatalogMaintenance(host);
    // The main window is erased, the manager is shown, then the main window is fitted and erased
    // again for the result. With no catalog left, the CatName panel is blank.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"erase", "show", "fit", "erase"}));
    EXPECT_EQ(host.panels["CatName"], "");
}

// ---------------------------------------------------------------------------
// Failures of the file system on the way
// ---------------------------------------------------------------------------

// Also where the file system lacks the rename that refuses to replace (a second name,
// then the first removed): no file is ever left under both names.
TEST_F(ManagerTest, RenameThatFailsAnywhereLeavesTheCatalogWholeUnderOneName) {
    // First a rename without faults counts the fault checks a rename passes, and a rename back
    // restores the exact files. Then the k-th check is made to fail, for each k in turn.
    // Afterwards each file must exist under exactly one name, and the open catalog, the highlight
    // and the files must agree.
    MakeBooks(dir.path());
    OpenAsCurrent(dir.path(), "BOOKS");
    const auto before = Digests(dir.path());
    manager.Load();
    // 0 runs with the no-replace rename available. EINVAL runs as on a file system without it,
    // where a second name is made and the first is then removed.
    for (int noFlag : {0, EINVAL}) {
        SCOPED_TRACE(noFlag ? "without the flag" : "with the flag");
        const auto arm = [&] {
            if (noFlag) ArmMissingFeature(FsFeature::NoReplaceRename, noFlag);
        };
        prompts.Answer(Text("NOVELS"));
        DisarmFaults();
        arm();
        manager.Rename();
        // The number of checks passed in a full rename, so the loop below reaches each one.
        const long points = FaultChecksPassed();
        ASSERT_GE(points, 6);  // at least the six renames
        prompts.Answer(Text("BOOKS"));
        manager.Rename();
        DisarmFaults();
        ASSERT_EQ(Digests(dir.path()), before);

        // Each pass starts from the BOOKS files and runs a NOVELS rename with the k-th check
        // failing.
        for (long k = 1; k <= points; ++k) {
            SCOPED_TRACE(k);
            msgs.Clear();
            prompts.Answer(Text("NOVELS"));
            arm();
            ArmFault(k, FaultAction::Fail, ENOSPC);
            manager.Rename();
            DisarmFaults();
            const auto after = Digests(dir.path());
            // Where BOOKS.DAT survives, the rename was undone. Otherwise it finished under NOVELS.
            const Text now = after.count("BOOKS.DAT") ? "BOOKS" : "NOVELS";
            EXPECT_EQ(after.size(), before.size());  // each file under one name
            EXPECT_EQ(gCatalogName, now);
            EXPECT_GT(gDataFile, 0);
            EXPECT_EQ(manager.Highlighted(), now);
            for (const char* ext : {".DAT", ".SET", ".MCR", ".MEM"}) EXPECT_TRUE(after.count(now + ext)) << ext;
            // An undone rename reports a message and leaves every file but the data file
            // byte-identical. The data file's header may have been rewritten.
            if (now == "BOOKS") {
                EXPECT_FALSE(msgs.Texts().empty());
                for (const auto& [file, digest] : before)
                    if (file != "BOOKS.DAT") EXPECT_EQ(after.at(file), digest) << file;  // the header may be rewritten
            } else {
                // A finished rename is undone with no fault armed, so the next k starts from BOOKS
                // again.
                arm();
                prompts.Answer(Text("BOOKS"));
                manager.Rename();
                DisarmFaults();
            }
        }
    }
}

// The catalog is damaged on disk after it was opened, so the reopen at the end of Rename or Backup
// fails. The manager must then forget it: nothing open, no label, no CurrentDB, commands off and
// the Sorted panel blank.
TEST_F(ManagerTest, ACurrentCatalogThatCannotBeOpenedAgainIsForgotten) {
    for (const bool rename : {true, false}) {
        SCOPED_TRACE(rename ? "rename" : "backup");
        TempDir here;
        MakeBooks(here.path());
        OpenAsCurrent(here.path(), "BOOKS");
        CatalogManager m(host, forms);
        m.Load();
        ASSERT_EQ(m.CurrentLabel(), "BOOKS");
        // The first entry damaged on disk meanwhile: the catalog is refused when opened again.
        std::string bytes = ReadFileBytes(here / "BOOKS.DAT");
        // Offset RecordLength is where the first entry starts after the header, and four of its
        // bytes are zeroed.
        bytes.replace(static_cast<size_t>(gHeader.RecordLength), 4, 4, '\0');
        WriteFileBytes(here / "BOOKS.DAT", bytes);
        host.screen.catalogCommands = true;
        host.panels["Sorted"] = "SORTED";
        if (rename) {
            prompts.Answer(Text("NOVELS"));
            m.Rename();
            ASSERT_TRUE(fs::exists(here / "NOVELS.DAT"));
        } else {
            m.Backup();
            ASSERT_EQ(runner.calls.size(), 1u);
        }
        // After a failed reopen no catalog is current. The highlight still follows the rename,
        // since the files did move.
        EXPECT_EQ(gCatalogName, "");
        EXPECT_EQ(gDataFile, 0);
        EXPECT_EQ(OpenFileCount(), 0);
        EXPECT_EQ(m.CurrentLabel(), "");
        EXPECT_EQ(CurrentDB(), "");
        EXPECT_FALSE(host.screen.catalogCommands);
        EXPECT_EQ(host.panels["Sorted"], "");
        EXPECT_EQ(m.Highlighted(), rename ? "NOVELS" : "BOOKS");
        CloseAllFiles();
        fs::remove(gIniPath);
    }
}

// The main window with no catalog open, as the screen shows it: the catalog commands off,
// the blank layout laid out (no rows), every field empty and every panel of the catalog
// blank; none current, CurrentDB empty, no file left open.
void ExpectNoCatalogOpen(const TextScreen& screen) {
    // Covers the globals, the INI entry, the header, and the screen's commands, fields and panels.
    // A stale value in any of them would show a closed catalog as partly open.
    EXPECT_EQ(gCatalogName, "");
    EXPECT_EQ(gDataFile, 0);
    EXPECT_EQ(OpenFileCount(), 0);
    // "?" is the default when the key is missing, so the expected "" means CurrentDB was written
    // empty, not left absent.
    EXPECT_EQ(IniReadString(gIniPath, "Database", "CurrentDB", "?"), "");
    EXPECT_EQ(gHeader.FieldLength, (std::array<int16_t, kFieldCount>{}));
    EXPECT_EQ(gHeader.EntryCount, 0);
    EXPECT_FALSE(screen.catalogCommands);
    EXPECT_GT(screen.layouts, 0);
    for (const Text& field : screen.fields) EXPECT_EQ(field, "");
    for (const char* key : {kPanelEntry, kPanelCatName, kPanelDeleted, kPanelSorted, kPanelSearchMode})
        EXPECT_EQ(screen.Panel(key), "") << key;
}

// Every command that lets go of the open catalog's data file and opens it again: when that
// open fails (the disk cannot be read), the failure is told and no catalog is open
// afterwards, whatever the command did to the files. The user opens it again through
// Select, and the main window takes it up as usual.
TEST_F(ManagerTest, ACommandThatCannotOpenTheCatalogAgainLeavesNoneOpen) {
    // Each case runs one command while reopening the catalog's data file fails. The expected
    // messages, and the entry count seen when BOOKS or NOVELS is selected again, show what the
    // command did to the files before the failure.
    const std::string kDiskError = "The disk is full.";  // the words for EIO
    struct Case {
        const char* what;
        std::function<void(CatalogManager& m)> run;
        bool onceRenamed;  // the open fails only after the command put its files in place
        bool inManager;    // a command of the manager, whose label shows no current catalog
        std::vector<std::string> told;  // "DIR" stands for the catalogs' folder
        const char* after;  // the catalog to select again, with its entry count on disk
        int32_t entries;
    };
    // Copy Entries of source into BOOKS, field by field.
    const auto copyFrom = [this](const char* source) {
        // The closure sets the global source and destination names, then runs CopyEntries on the
        // host's screen.
        return [this, source](CatalogManager&) {
            gCopySource = source;
            gCopyDest = "BOOKS";
            CopyRows rows;
            ResetCopyMap(rows);
            CopyEntries(host.screen, {});
        };
    };
    // Entry counts: copying BOOKS into itself adds its 3 entries, giving 6. Copying from OTHER
    // adds 2, giving 5. Eliminating the one deleted entry gives 2. Change Format, Rename and
    // Backup keep 3.
    const Case cases[] = {
        {"copy into itself", copyFrom("BOOKS"), true, false,
         {kDiskError, "3 entries were copied from BOOKS to BOOKS."}, "BOOKS", 6},
        {"copy from another catalog", copyFrom("OTHER"), true, false,
         {kDiskError, "2 entries were copied from OTHER to BOOKS."}, "BOOKS", 5},
        {"eliminate deleted",
         [this](CatalogManager&) {
             msgs.Answer(MsgAnswer::Yes);
             EliminateDeleted(host.screen, {});
         },
         true, false, {"This operation will PERMANENTLY erase all\rrecords marked as deleted. Proceed?", kDiskError}, "BOOKS", 2},
        {"change format",
         [this](CatalogManager& m) {
             forms.editor = [] {
                 gWorkHeader.FieldLength[1] = 12;
                 return true;
             };
             m.ChangeFormat();
         },
         true, true, {"Field lengths were changed. About to rebuild catalog.", kDiskError}, "BOOKS", 3},
        {"rename",
         [this](CatalogManager& m) {
             prompts.Answer(Text("NOVELS"));
             m.Rename();
         },
         true, true, {kDiskError}, "NOVELS", 3},
        {"backup", [](CatalogManager& m) { m.Backup(); }, false, true,
         {kDiskError, "Catalog BOOKS was backed up to DIR/BACKUP."}, "BOOKS", 3},
        {"select it again", [](CatalogManager& m) { m.Select(); }, false, true,
         {kDiskError, "The default catalog is invalid or missing. No catalog selected.", kDiskError}, "BOOKS", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir here;
        MakeBooks(here.path(), "BOOKS", 3);
        MakeBooks(here.path(), "OTHER", 2);
        {
            // Entry 2 deleted, for Eliminate Deleted.
            OpenAsCurrent(here.path(), "BOOKS");
            Entry e;
            ReadEntry(e, gHeader, 2, gDataFile);
            e.Status = kDeletedEntry;
            WriteEntry(e, gHeader, 2, gDataFile);
        }
        // CurrentDB points at BOOKS before the command, so an empty value afterwards shows the
        // command cleared it.
        ASSERT_TRUE(SaveCurrentDB(JoinPath(here.path(), "BOOKS")));
        CatalogManager m(host, forms);
        m.Load();
        ASSERT_EQ(m.Highlighted(), "BOOKS");
        // The screen starts with a typed field and every catalog panel filled, so
        // ExpectNoCatalogOpen can prove each one was blanked.
        host.screen = TextScreen{};
        host.screen.fields[0] = "typed";
        host.screen.panels = {{kPanelEntry, "Entry # 129"}, {kPanelCatName, "BOOKS"}, {kPanelDeleted, "DELETED"},
                              {kPanelSorted, "SORTED"}, {kPanelSearchMode, "Edit"}};
        msgs.Clear();
        // onceRenamed makes the reopen fail only after the command has put its files in place.
        // Otherwise the first reopen already fails.
        FailReopenOfOpenCatalog(c.onceRenamed);
        c.run(m);
        DisarmFaults();
        RecordFaultOps(false);
        std::vector<std::string> told = c.told;
        for (std::string& t : told)
            if (const size_t at = t.find("DIR"); at != std::string::npos) t.replace(at, 3, here.path());
        EXPECT_EQ(msgs.Texts(), told);
        ExpectNoCatalogOpen(host.screen);
        if (c.inManager) EXPECT_EQ(m.CurrentLabel(), "");

        // Selected again: open as before, with the commands on.
        ASSERT_EQ(m.Highlighted(), c.after);
        // host.enabled is reset so the value 1 after Select shows that Select enabled the commands
        // again, from a state with none open.
        host.enabled = 0;
        m.Select();
        EXPECT_GT(gDataFile, 0);
        EXPECT_EQ(gCatalogName, c.after);
        EXPECT_EQ(gHeader.EntryCount, c.entries);
        EXPECT_EQ(host.enabled, 1);
        // Select writes CurrentDB again, pointing at the catalog just reopened.
        EXPECT_EQ(IniReadString(gIniPath, "Database", "CurrentDB", "?"), JoinPath(here.path(), c.after));
        CloseAllFiles();
        gCatalogName.clear();
        gDataFile = 0;
    }
}

// Fault checks are numbered from the start of Delete, and the early ones belong to writing the
// header. Each k from 1 to 5 fails one check. A pass that still removed the data file is skipped.
// The first pass that keeps the data file is checked, and such a pass must occur.
TEST_F(ManagerTest, DeleteThatCannotRemoveTheDataFileKeepsTheCatalog) {
    // The first removal is the data file's; the checks before it are the header's write.
    bool seen = false;
    // The loop stops at the first k that keeps the data file, so only that one is checked.
    for (long k = 1; k <= 5 && !seen; ++k) {
        TempDir here;
        MakeBooks(here.path());
        OpenAsCurrent(here.path(), "BOOKS");
        CatalogManager m(host, forms);
        m.Load();
        const auto before = Digests(here.path());
        msgs.Clear();
        host.screen.catalogCommands = true;
        host.panels["Sorted"] = "SORTED";
        msgs.Answer(MsgAnswer::Yes);
        ArmFault(k, FaultAction::Fail, EACCES);
        m.Delete();
        DisarmFaults();
        // Here the failed check came before the data file's removal, or did not stop it. This k is
        // not the case under test, so it is skipped.
        if (!fs::exists(here / "BOOKS.DAT")) {
            CloseAllFiles();
            continue;
        }
        seen = true;
        // The delete question plus one failure message. Every other file is unchanged, and the
        // catalog stays open, listed and enabled.
        EXPECT_EQ(msgs.Texts().size(), 2u);  // the question and the failure
        const auto after = Digests(here.path());
        for (const auto& [file, digest] : before)
            if (file != "BOOKS.DAT") EXPECT_EQ(after.at(file), digest) << file;
        EXPECT_EQ(gCatalogName, "BOOKS");
        EXPECT_GT(gDataFile, 0);
        EXPECT_EQ(gHeader.FieldLength[1], 20);
        EXPECT_EQ(m.Lines().size(), 1u);
        EXPECT_TRUE(host.screen.catalogCommands);
        EXPECT_EQ(host.panels["Sorted"], "SORTED");
        CloseAllFiles();
    }
    // At least one of the first five checks must be the data file's removal.
    EXPECT_TRUE(seen);
}
