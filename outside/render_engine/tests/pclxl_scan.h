// A test reader of PCL XL at the level of operators: each operator with its attributes and
// embedded data, enough to check the structure of what the engine wrote (not its pixels).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/win32/types.h"

struct PxlValue {
    BYTE type = 0;                 // the data type tag
    std::vector<double> numbers;   // one, two (xy) or four (box) values, or an array's elements
};

struct PxlOperator {
    BYTE code = 0;
    std::map<BYTE, PxlValue> attributes;
    std::vector<BYTE> data;        // the embedded data that followed it
    std::size_t offset = 0;        // where the operator byte stands in the scanned bytes
};

// Scans binary PCL XL of the little-endian binding (after the stream header line); false,
// with the reason, at a tag it does not know or data past the end.
bool pxl_scan(const BYTE* bytes, std::size_t size, std::vector<PxlOperator>* operators, std::string* error);

// The first number of an attribute, or -1 when the operator does not carry it.
double pxl_number(const PxlOperator& op, BYTE attribute, std::size_t index = 0);
