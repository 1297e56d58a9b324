// gbsecret: make and check the Oracle games' linked-game and ring secrets
// from the command line. A thin front end over quarnel_linked.
//
// Exit status: 0 done, 1 the codec refused (its message on stderr), 2 usage.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gui/linked/quarnel_linked.h"
#include "core/utf8_file.h"

namespace {

const char* const USAGE =
    "usage: gbsecret check TEXT\n"
    "       gbsecret game --id N --target ages|seasons --hero NAME --child NAME\n"
    "                     --companion 11|12|13 [--behavior N] [--linked] [--heros-quest] [--free-ring]\n"
    "       gbsecret ring --id N --rings HEXMASK\n"
    "check prints the fields of a secret; game and ring print a new secret as\n"
    "glyphs on the first line and with symbol words on the second.\n";

// Exit status 2 with the usage text after the reason.
int usage_error(const char* what) {
    fprintf(stderr, "gbsecret: %s\n%s", what, USAGE);
    return 2;
}

// The codec's message is printed unchanged, with exit status 1.
int refused(const std::string& message) {
    fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

// A decimal integer; values beyond int are clamped so the codec refuses them
// with its own range message.
bool parse_int(const char* text, int32_t& value) {
    // A missing or empty text is refused before strtoll.
    if (!text || !*text) return false;
    char* end = nullptr;
    const long long v = strtoll(text, &end, 10);
    // Trailing characters are refused, so "12a" fails; strtoll still skips leading white space.
    if (*end != '\0' || end == text) return false;
    // For example "5000000000" becomes 2147483647, which the codec then refuses with its own
    // message.
    value = v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v);
    return true;
}

// 1-16 hexadecimal digits, with or without "0x".
bool parse_mask(const char* text, uint64_t& mask) {
    // The prefix is removed before the length is counted, so "0x" alone has no digits and is
    // refused.
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
    const size_t length = strlen(text);
    // At most 16 digits is 64 bits, so the four-bit shifts below lose nothing.
    if (length < 1 || length > 16) return false;
    uint64_t v = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9') digit = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f') digit = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = unsigned(c - 'A' + 10);
        else return false;
        v = (v << 4) | digit;
    }
    mask = v;
    return true;
}

// Copies up to six bytes; a longer name stays unterminated so the codec's
// length check refuses it rather than this front end truncating it.
void copy_name(char (&field)[6], const char* name) {
    // Zeroing first terminates shorter names: "abc" becomes a, b, c and three zero bytes.
    memset(field, 0, sizeof(field));
    memcpy(field, name, strnlen(name, sizeof(field)));
}

// Names inside a secret are raw bytes; keep the terminal safe.
std::string printable(const char* name) {
    std::string text;
    // Reads at most five bytes, stopping earlier at a zero byte.
    for (size_t i = 0; i < 5 && name[i]; ++i) {
        const unsigned char c = (unsigned char)name[i];
        // The backslash is escaped too, so every backslash in the output starts an escape.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            text += char(c);
        } else {
            char escape[5];
            snprintf(escape, sizeof(escape), "\\x%02x", c);
            text += escape;
        }
    }
    return text;
}

void print_secret(const std::vector<uint8_t>& symbols) {
    printf("%s\n%s\n", quarnel_linked::format_glyphs(symbols).c_str(),
           quarnel_linked::format_words(symbols).c_str());
}

const char* yes_no(bool b) { return b ? "yes" : "no"; }

int run_check(int argc, char** argv) {
    if (argc < 3) return usage_error("check needs the secret text");
    // Several arguments are one secret typed with spaces between the groups.
    std::string text = argv[2];
    // Rejoined with single spaces, whatever spacing the shell removed.
    for (int i = 3; i < argc; ++i) text += std::string(" ") + argv[i];

    std::vector<uint8_t> symbols;
    std::string message;
    if (!quarnel_linked::parse(text.c_str(), symbols, message)) return refused(message);

    // The parsed symbols are deciphered, and the plain text is then read as a game secret or a
    // ring secret.
    const std::vector<uint8_t> plain = quarnel_linked::decipher(symbols);
    quarnel_linked::Game game{};
    int game_id = 0;
    uint64_t rings = 0;
    // A game secret is tried first, then a ring secret.
    if (quarnel_linked::read_game(plain, game)) {
        printf("kind: game\n");
        printf("game_id: %d\n", game.game_id);
        printf("target: %s\n", game.target_game == quarnel_linked::TARGET_SEASONS ? "seasons" : "ages");
        printf("hero: %s\n", printable(game.hero_name).c_str());
        printf("child: %s\n", printable(game.child_name).c_str());
        printf("companion: %d\n", game.companion);
        printf("behavior: %d\n", game.child_behavior);
        printf("linked: %s\n", yes_no(game.linked_story));
        printf("heros_quest: %s\n", yes_no(game.heros_quest));
        printf("free_ring: %s\n", yes_no(game.free_ring_received));
    } else if (quarnel_linked::read_ring(plain, game_id, rings)) {
        printf("kind: ring\n");
        printf("game_id: %d\n", game_id);
        printf("rings: %016llx\n", (unsigned long long)rings);
    } else {
        return refused("Wrong secret type.");  // parse has already checked the kind
    }
    return 0;
}

int run_game(int argc, char** argv) {
    quarnel_linked::Game game{};
    bool have_id = false, have_target = false, have_hero = false, have_child = false, have_companion = false;
    // Flags and options may come in any order; value is only a look-ahead and is consumed just by
    // options that take one.
    for (int i = 2; i < argc; ++i) {
        const char* option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (strcmp(option, "--linked") == 0) {
            game.linked_story = true;
        } else if (strcmp(option, "--heros-quest") == 0) {
            game.heros_quest = true;
        } else if (strcmp(option, "--free-ring") == 0) {
            game.free_ring_received = true;
        } else if (strcmp(option, "--id") == 0 || strcmp(option, "--target") == 0 || strcmp(option, "--hero") == 0 ||
                   strcmp(option, "--child") == 0 || strcmp(option, "--companion") == 0 ||
                   strcmp(option, "--behavior") == 0) {
            if (!value) return usage_error("an option is missing its value");
            // Skips the value so the next loop turn reads the next option.
            ++i;
            if (strcmp(option, "--id") == 0) {
                if (!parse_int(value, game.game_id)) return usage_error("--id needs a number");
                have_id = true;
            } else if (strcmp(option, "--target") == 0) {
                if (strcmp(value, "ages") == 0) game.target_game = quarnel_linked::TARGET_AGES;
                else if (strcmp(value, "seasons") == 0) game.target_game = quarnel_linked::TARGET_SEASONS;
                else return usage_error("--target is ages or seasons");
                have_target = true;
            } else if (strcmp(option, "--hero") == 0) {
                copy_name(game.hero_name, value);
                have_hero = true;
            } else if (strcmp(option, "--child") == 0) {
                copy_name(game.child_name, value);
                have_child = true;
            } else if (strcmp(option, "--companion") == 0) {
                if (!parse_int(value, game.companion)) return usage_error("--companion needs a number");
                have_companion = true;
            } else {
                // --behavior is optional; it stays 0 from the value-initialised Game.
                if (!parse_int(value, game.child_behavior)) return usage_error("--behavior needs a number");
            }
        } else {
            return usage_error((std::string("unknown option ") + option).c_str());
        }
    }
    // Every field but behavior and the three flags must be given, since their defaults are not
    // used.
    if (!have_id || !have_target || !have_hero || !have_child || !have_companion)
        return usage_error("game needs --id, --target, --hero, --child and --companion");

    std::vector<uint8_t> symbols;
    std::string message;
    if (!quarnel_linked::game_secret(game, symbols, message)) return refused(message);
    print_secret(symbols);
    return 0;
}

int run_ring(int argc, char** argv) {
    int32_t game_id = 0;
    uint64_t rings = 0;
    bool have_id = false, have_rings = false;
    for (int i = 2; i < argc; ++i) {
        const char* option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // Only --id and --rings are known here, and both take a value.
        if (strcmp(option, "--id") != 0 && strcmp(option, "--rings") != 0)
            return usage_error((std::string("unknown option ") + option).c_str());
        if (!value) return usage_error("an option is missing its value");
        ++i;
        if (strcmp(option, "--id") == 0) {
            if (!parse_int(value, game_id)) return usage_error("--id needs a number");
            have_id = true;
        } else {
            // The mask is passed to the codec as it is; which rings its bits mean is decided
            // there.
            if (!parse_mask(value, rings)) return usage_error("--rings needs 1-16 hexadecimal digits");
            have_rings = true;
        }
    }
    if (!have_id || !have_rings) return usage_error("ring needs --id and --rings");

    std::vector<uint8_t> symbols;
    std::string message;
    if (!quarnel_linked::ring_secret(game_id, rings, symbols, message)) return refused(message);
    print_secret(symbols);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    utf8_command_line(argc, argv);
    if (argc < 2) return usage_error("missing command");
    const char* command = argv[1];
    if (strcmp(command, "-h") == 0 || strcmp(command, "--help") == 0) {
        fputs(USAGE, stdout);
        return 0;
    }
    // Each command gets the whole argv and reads its own arguments from index 2.
    if (strcmp(command, "check") == 0) return run_check(argc, argv);
    if (strcmp(command, "game") == 0) return run_game(argc, argv);
    if (strcmp(command, "ring") == 0) return run_ring(argc, argv);
    return usage_error((std::string("unknown command ") + command).c_str());
}
