#include "messages/QuickDatabase.h"

namespace qvn {

TQuickDatabase::TQuickDatabase() = default;
TQuickDatabase::~TQuickDatabase() = default;
std::filesystem::path TQuickDatabase::KeyFilePath() const { return {}; }
std::filesystem::path TQuickDatabase::DataFilePath() const { return {}; }
bool TQuickDatabase::Open() { return false; }
void TQuickDatabase::Close() {}
std::string TQuickDatabase::ReadValue(std::string_view) { return {}; }
int TQuickDatabase::WriteValue(std::string_view, std::string_view) { return -1; }
void TQuickDatabase::ClearAll() {}
bool TQuickDatabase::SaveFiles() { return true; }

}  // namespace qvn
