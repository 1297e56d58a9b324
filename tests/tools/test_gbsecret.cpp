// The gbsecret command-line tool, run as a separate process.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct ToolRun {
    // 127 when the child could not start the tool, since execv then fails and the child ends with
    // _exit(127).
    int status;  // exit status, or -1 when the tool did not exit normally
    std::string out;
    std::string err;
};

// Rewinds first, because the child's writes moved the shared file offset to the end; the file is
// closed here, so each FILE is read only once.
std::string slurp(FILE* f) {
    std::string text;
    rewind(f);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) text.append(buffer, n);
    fclose(f);
    return text;
}

// Uses fork and execv instead of a shell. Arguments with spaces, quotes or braces, such as "a b
// 9", "O'N-a" or 2049 spaces, therefore reach the tool unchanged.
ToolRun gbsecret(const std::vector<std::string>& args) {
    const std::string tool = QUARNEL_BUILD_DIR "/gbsecret";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(tool.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    FILE* out = tmpfile();
    FILE* err = tmpfile();
    if (!out || !err) return {-1, "", "no temporary file"};
    // Flushes every stdio buffer so output pending in this process is not written a second time by
    // the child.
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Points the child's stdout and stderr at the two temporary files before the tool starts.
        dup2(fileno(out), 1);
        dup2(fileno(err), 2);
        execv(tool.c_str(), argv.data());
        _exit(127);
    }
    int wstatus = 0;
    // A failed fork or waitpid turns into -1, so such a run reads as an abnormal exit.
    if (pid < 0 || waitpid(pid, &wstatus, 0) != pid) wstatus = -1;
    ToolRun r;
    r.status = (wstatus != -1 && WIFEXITED(wstatus)) ? WEXITSTATUS(wstatus) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

// Splits on '\n' and drops the empty piece after a final newline: "a\nb\n" gives {"a", "b"},
// "a\nb" gives the same, and "" gives no lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            result.push_back(text.substr(start));
            break;
        }
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

// Worked out by hand from the secret layout (Game ID 4660 uses cipher selector 6).
const char* const GAME_GLYPHS = "jr@8\xE2\x99\xA3 \xE2\x86\x92jw5G \xE2\x86\x90" "7rY) )DR\xE2\x99\xA6" "9";
// The same secret as the tool's second output line, with each special symbol written as a brace
// word.
const char* const GAME_WORDS = "jr@8{club} {right}jw5G {left}7rY) )DR{diamond}9";
const char* const RING_GLYPHS = "r#?(t 2#%G\xE2\x99\xA3 F=R\xE2\x86\x91Y";
const char* const RING_WORDS = "r#?(t 2#%G{club} F=R{up}Y";

// What check prints for the options in the first test: ID 4660, seasons, Ab, z-, companion 12,
// behavior 42, linked and hero's quest set, and no free ring.
const char* const GAME_FIELDS =
    "kind: game\ngame_id: 4660\ntarget: seasons\nhero: Ab\nchild: z-\ncompanion: 12\nbehavior: 42\n"
    "linked: yes\nheros_quest: yes\nfree_ring: no\n";

}  // namespace

TEST(GbSecret, GamePrintsTheSecretAsGlyphsThenWords) {
    const ToolRun r = gbsecret({"game", "--id", "4660", "--target", "seasons", "--hero", "Ab", "--child", "z-",
                            "--companion", "12", "--behavior", "42", "--linked", "--heros-quest"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Glyph line first, word line second, each ending with a newline, and nothing on stderr.
    EXPECT_EQ(r.out, std::string(GAME_GLYPHS) + "\n" + GAME_WORDS + "\n");
    EXPECT_EQ(r.err, "");
}

TEST(GbSecret, RingPrintsTheSecretAsGlyphsThenWords) {
    // The ring mask is read as hexadecimal with or without a 0x prefix; both spellings must give
    // the same output.
    for (const char* mask : {"8706050403020101", "0x8706050403020101"}) {
        const ToolRun r = gbsecret({"ring", "--id", "300", "--rings", mask});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(RING_GLYPHS) + "\n" + RING_WORDS + "\n");
    }
}

TEST(GbSecret, CheckPrintsEveryFieldOfAGameSecret) {
    // The third form is expected to give the same fields. check must therefore accept brace words
    // in any letter case, groups with no spaces between them, and '>' where the other forms have
    // ')'.
    for (const char* text : {GAME_GLYPHS, GAME_WORDS, "jr@8{CLUB}{Right}jw5G{left}7rY> >DR{diamond}9"}) {
        const ToolRun r = gbsecret({"check", text});
        EXPECT_EQ(r.status, 0) << text << ": " << r.err;
        EXPECT_EQ(r.out, GAME_FIELDS) << text;
    }
}

TEST(GbSecret, CheckPrintsTheRingMaskAndTakesTheGroupsAsSeparateArguments) {
    const ToolRun whole = gbsecret({"check", RING_WORDS});
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.out, "kind: ring\ngame_id: 300\nrings: 8706050403020101\n");
    // The three groups as separate arguments must read the same as the whole secret in one
    // argument.
    const ToolRun split = gbsecret({"check", "r#?(t", "2#%G{club}", "F=R{up}Y"});
    EXPECT_EQ(split.status, 0) << split.err;
    EXPECT_EQ(split.out, whole.out);
}

TEST(GbSecret, GeneratedSecretsCheckBackToTheirOptions) {
    struct Case {
        std::vector<std::string> options;
        const char* fields;
    };
    // Both ends of the ID range, 1 and 32767, with behavior 0 and 63 on either side. Names hold an
    // apostrophe, hyphen, space and digit, and flags are shown both set and omitted.
    const Case cases[] = {
        {{"--id", "1", "--target", "ages", "--hero", "Link", "--child", "Pip", "--companion", "11"},
         "kind: game\ngame_id: 1\ntarget: ages\nhero: Link\nchild: Pip\ncompanion: 11\nbehavior: 0\n"
         "linked: no\nheros_quest: no\nfree_ring: no\n"},
        {{"--free-ring", "--id", "32767", "--target", "seasons", "--hero", "O'N-a", "--child", "a b 9", "--companion",
          "13", "--behavior", "63", "--linked"},
         "kind: game\ngame_id: 32767\ntarget: seasons\nhero: O'N-a\nchild: a b 9\ncompanion: 13\nbehavior: 63\n"
         "linked: yes\nheros_quest: no\nfree_ring: yes\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"game"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun made = gbsecret(args);
        ASSERT_EQ(made.status, 0) << made.err;
        // Both output lines, glyphs and words, must each check back to the same fields.
        const std::vector<std::string> forms = lines(made.out);
        ASSERT_EQ(forms.size(), 2u);
        for (const std::string& form : forms) {
            const ToolRun checked = gbsecret({"check", form});
            EXPECT_EQ(checked.status, 0) << form << ": " << checked.err;
            EXPECT_EQ(checked.out, c.fields) << form;
        }
    }
}

// Codec refusals exit 1 with exactly one message line on stderr and nothing on stdout; usage
// errors, tested below, exit 2 instead.
TEST(GbSecret, RefusalsPrintTheCodecMessageAndExitOne) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::vector<std::string> game = {"game", "--target", "ages", "--hero", "Link", "--child", "Pip"};
    // Copies the base game options and appends the extras. In the name cases a later --hero or
    // --child follows Link or Pip, and the name refusal is expected, so the later value is the one
    // checked.
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = game;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    // The ring checksum case is the ring words form with its last symbol changed from Y to B. The
    // 20-digit ID overflows any integer yet gets the range message, unlike "one" among the usage
    // errors.
    const Case cases[] = {
        {{"check", "BDFG"}, "Use a 20-symbol game secret or 15-symbol ring secret."},
        {{"check", "BDFGK"}, "Unknown password character. Case matters; use Copy Password for generated codes."},
        {{"check", "r#?(t 2#%G{club} F=R{up}B"}, "Password checksum does not match. Nothing was changed."},
        {{"check", "{heart"}, "A symbol word is missing its closing brace."},
        {{"check", std::string(2049, ' ')}, "Password text is missing or too long."},
        {with({"--id", "0", "--companion", "11"}), "Game ID must be 1-32767."},
        {with({"--id", "99999999999999999999", "--companion", "11"}), "Game ID must be 1-32767."},
        {with({"--id", "5", "--companion", "14"}), "Invalid game, companion, or child behavior."},
        {with({"--id", "5", "--companion", "11", "--behavior", "64"}), "Invalid game, companion, or child behavior."},
        {with({"--id", "5", "--companion", "11", "--hero", "Abcdef"}),
         "Names need 1-5 English letters, digits, spaces, apostrophes or hyphens."},
        {with({"--id", "5", "--companion", "11", "--child", "J.D"}),
         "Names need 1-5 English letters, digits, spaces, apostrophes or hyphens."},
        {{"ring", "--id", "32768", "--rings", "ff"}, "Game ID must be 1-32767."},
    };
    for (const Case& c : cases) {
        const ToolRun r = gbsecret(c.args);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.err, std::string(c.message) + "\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST(GbSecret, UsageErrorsExitTwoWithUsageText) {
    // Usage cases: no arguments, an unknown command, check without text, a missing companion, an
    // unknown target, a non-numeric ID, an unknown option, and an option with no value. Ring cases
    // cover a missing mask, a non-hex mask, 17 hex digits, "0x" with no digits, and a missing ID.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"make"},
        {"check"},
        {"game", "--id", "1", "--target", "ages", "--hero", "A", "--child", "B"},  // no companion
        {"game", "--id", "1", "--target", "mars", "--hero", "A", "--child", "B", "--companion", "11"},
        {"game", "--id", "one", "--target", "ages", "--hero", "A", "--child", "B", "--companion", "11"},
        {"game", "--id", "1", "--target", "ages", "--hero", "A", "--child", "B", "--companion", "11", "--fast"},
        {"game", "--id", "1", "--target", "ages", "--hero", "A", "--child", "B", "--companion"},
        {"ring", "--id", "1"},
        {"ring", "--id", "1", "--rings", "xyz"},
        {"ring", "--id", "1", "--rings", "12345678901234567"},
        {"ring", "--id", "1", "--rings", "0x"},
        {"ring", "--rings", "1"},
    };
    for (const std::vector<std::string>& args : cases) {
        const ToolRun r = gbsecret(args);
        std::string joined;
        for (const std::string& a : args) joined += a + " ";
        EXPECT_EQ(r.status, 2) << joined;
        // Only the usage line's start is required, so the rest of the usage text may change
        // freely.
        EXPECT_NE(r.err.find("usage: gbsecret"), std::string::npos) << joined;
        EXPECT_EQ(r.out, "") << joined;
    }
}
