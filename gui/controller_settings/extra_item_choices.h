// What the Controller Settings window offers for an extra button: "None" and
// every item the running game's loaded file owns, named by its level
// ("Noble Sword", "Long Hook"), sorted by name. Plain C++ without ImGui.
#pragma once

struct GBContext;

constexpr int ITEM_CHOICES_MAX = 16;  // "None" and the 15 usable items of a game
constexpr int ITEM_CHOICE_NAME_SIZE = 32;

struct ItemChoice {
    int id;
    char name[ITEM_CHOICE_NAME_SIZE];
};

struct ItemChoices {
    ItemChoice entries[ITEM_CHOICES_MAX];
    int count;
};

extern const char UNAVAILABLE_ITEM_TEXT[];  // "Unavailable in current file"

// Entry 0 is "None" (id 0); the owned items follow when ctx runs one of the
// two games with a file loaded.
void extra_item_choices(const GBContext* ctx, ItemChoices* out);
// The first entry whose id is `id`, or -1.
int extra_item_choice_index(const ItemChoices& choices, int id);
