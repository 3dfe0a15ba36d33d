#pragma once
#include <string>

// The number texts the game writes and reads back, as one line per case: coin texts and their
// reading, the short coin labels with the units table's suffixes, fixed and general forms, float
// texts, and the number reading of tables and saves (values as their bit patterns). The web build
// must write exactly the native build's lines, which tests/fixtures/number_texts.txt holds; the
// native suite checks the file, the web build's check (web/number_texts_check.cpp) its own lines.
std::string NumberTextReport();
