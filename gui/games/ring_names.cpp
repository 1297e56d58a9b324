#include "gui/games/ring_names.h"

// By ring id: the games number their rings 0-63 in this order.
const char* const editor_ring_names[64] = {
    "Friendship Ring", "Power Ring L1", "Power Ring L2", "Power Ring L3",
    "Armor Ring L1", "Armor Ring L2", "Armor Ring L3", "Red Ring",
    "Blue Ring", "Green Ring", "Cursed Ring", "Expert's Ring",
    "Blast Ring", "Rang Ring L1", "GBA Time Ring", "Maple's Ring",
    "Steadfast Ring", "Pegasus Ring", "Toss Ring", "Heart Ring L1",
    "Heart Ring L2", "Swimmer's Ring", "Charge Ring", "Light Ring L1",
    "Light Ring L2", "Bomber's Ring", "Green Luck Ring", "Blue Luck Ring",
    "Gold Luck Ring", "Red Luck Ring", "Green Holy Ring", "Blue Holy Ring",
    "Red Holy Ring", "Snowshoe Ring", "Roc's Ring", "Quicksand Ring",
    "Red Joy Ring", "Blue Joy Ring", "Gold Joy Ring", "Green Joy Ring",
    "Discovery Ring", "Rang Ring L2", "Octo Ring", "Moblin Ring",
    "Like Like Ring", "Subrosian Ring", "First Gen Ring", "Spin Ring",
    "Bombproof Ring", "Energy Ring", "Double-Edged Ring", "GBA Nature Ring",
    "Slayer's Ring", "Rupee Ring", "Victory Ring", "Sign Ring",
    "100th Ring", "Whisp Ring", "Gasha Ring", "Peace Ring",
    "Zora Ring", "Fist Ring", "Whimsical Ring", "Protection Ring",
};
