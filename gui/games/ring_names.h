// The 64 ring names of both games by ring id, as the editors, the
// Controller Settings choosers and the Linked Game window show them.
#pragma once

extern const char* const editor_ring_names[64];
