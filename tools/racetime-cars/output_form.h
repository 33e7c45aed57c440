#pragma once
// How a command writes what it found: a table for people, or CSV or JSON
// for other programs (output_rows.h).

namespace racetime {

enum class OutputForm { table, csv, json };

}  // namespace racetime
