#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

namespace E2e {

// What a case knows of one player beyond the server and the device's files: the coins the
// account began with, what the script spent, and the levels and stars the player had reached
// before (none may go backwards).
struct Expected {
    std::int64_t startCoins = 500;
    std::int64_t spent = 0;
    int level = 1;
    std::map<int, int> stars;  // level -> stars
    // Grants the server still owes and delivers again (one the balance could not hold); any other
    // grant missing from the ledger is a fault.
    int owed = 0;
};

// One device's progress as it is on disk.
struct DeviceProgress {
    bool readable = false;
    std::int64_t coins = 0;
    int lives = 0;
    int level = 1;
    std::map<int, int> stars;
    std::map<std::string, std::string> ledger;  // "processed": key -> correlation
};
DeviceProgress ReadProgress(const std::filesystem::path& dataDir, const std::string& accountId);
// The same read from a progress document's text (a cloud copy).
DeviceProgress ParseProgress(const std::string& text);
std::filesystem::path ProgressFile(const std::filesystem::path& dataDir, const std::string& accountId);

// The account of this player name on the server ("" when there is none).
std::string AccountNamed(const std::filesystem::path& serverDir, const std::string& player);

// The books agree: every grant the server made to the account (a paid purchase, a spent gift code)
// is in the device's ledger, but for the owed ones, and no refunded grant is; every ledger key is a grant of this account;
// the balance is the start plus the ledger's coins less what was spent; every use of a gift code
// has its grant; no level or star is lower than before. Run after every process has ended.
::testing::AssertionResult BooksAgree(const std::filesystem::path& serverDir,
                                      const std::filesystem::path& dataDir, const std::string& accountId,
                                      const Expected& expected);
// The same books for the account's latest cloud copy: what a device restoring now would get.
::testing::AssertionResult CloudBooksAgree(const std::filesystem::path& serverDir, const std::string& accountId,
                                           const Expected& expected);

}  // namespace E2e
