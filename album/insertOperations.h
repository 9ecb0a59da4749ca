#pragma once
#include <map>
#include <utility>

// Operations that let an integer-keyed map serve as a dense list with the keys 0..n-1.
// Each builds the moved entries under their new keys from the unchanged map first and
// then merges them, so no entry is overwritten before it was read. An index outside
// the range the operation accepts changes nothing and answers false.

// Keys i..n-1 move up by one, then the value goes to key i; i = n appends.
template <typename T>
bool insertAt(std::map<int, T>& map, int index, T value)
{
    const int count = static_cast<int>(map.size());
    if (index < 0 || index > count)
        return false;
    std::map<int, T> moved;
    for (int key = index; key < count; ++key)
        moved.emplace(key + 1, map.at(key));
    moved.insert_or_assign(index, std::move(value));
    for (auto& [key, entry] : moved)
        map.insert_or_assign(key, std::move(entry));
    return true;
}

// Keys i+1..n-1 move down by one over the entry at i, then key n-1 goes.
template <typename T>
bool removeAt(std::map<int, T>& map, int index)
{
    const int count = static_cast<int>(map.size());
    if (index < 0 || index >= count)
        return false;
    std::map<int, T> moved;
    for (int key = index + 1; key < count; ++key)
        moved.emplace(key - 1, map.at(key));
    for (auto& [key, entry] : moved)
        map.insert_or_assign(key, std::move(entry));
    map.erase(count - 1);
    return true;
}

// Moves the entry at key source to key target, shifting the entries between by one.
template <typename T>
bool insertAtChangeKeyTillIndex(std::map<int, T>& map, int target, int source)
{
    const int count = static_cast<int>(map.size());
    if (target < 0 || target >= count || source < 0 || source >= count)
        return false;
    if (target == source)
        return true;
    std::map<int, T> moved;
    moved.emplace(target, map.at(source));
    if (target < source) {
        for (int key = target; key < source; ++key)
            moved.emplace(key + 1, map.at(key));
    } else {
        for (int key = source + 1; key <= target; ++key)
            moved.emplace(key - 1, map.at(key));
    }
    for (auto& [key, entry] : moved)
        map.insert_or_assign(key, std::move(entry));
    return true;
}
