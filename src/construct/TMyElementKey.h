#pragma once

#include <cstdint>
#include <utility>

// A cell of the construct: first the column, then the row, both from 0 at the
// top left. The pair's ordering (column first) is the construct's key order.
using TMyElementKey = std::pair<std::uint64_t, std::uint64_t>;

// Insertion flags of a drop: first = a new column before column 0,
// second = a new row before row 0.
using TMyInsertFlags = std::pair<bool, bool>;

// What an erase removed: first = a column, second = a row.
using TMyRemovedFlags = std::pair<bool, bool>;
