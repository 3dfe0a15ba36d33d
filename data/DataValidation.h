#pragma once
#include <string>
#include <vector>

// The start-up check of the tables: everything the game relies on and that a table could break.
// Run after the tables are loaded; the game refuses to start when anything is reported.
class DataValidation {
public:
    // Offers shown by the order window at a time: every kind needs this many orders of each order
    // level so that every offer window is full.
    static constexpr int kOfferCount = 3;

    // One text per violation, each naming the table, the row key and the column, and each logged
    // once as an error; empty when the tables are sound. Errors the parser reported (and logged)
    // while loading count too, and every number cell that does not read as a number.
    static std::vector<std::string> Check();
};
