#pragma once
// A key -> value table that keeps insertion order, which is part of the
// preference blob's bytes. Replacing a value keeps its place.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace KWB {

template <typename T>
class OrderedTable {
 public:
  using Entry = std::pair<std::string, T>;

  const T* Find(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  bool Contains(const std::string& key) const { return index_.count(key) > 0; }
  void Set(const std::string& key, T value) {
    auto it = index_.find(key);
    if (it != index_.end()) {
      entries_[it->second].second = std::move(value);
      return;
    }
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
  }
  void Clear() {
    entries_.clear();
    index_.clear();
  }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  typename std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  typename std::vector<Entry>::const_iterator end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace KWB
