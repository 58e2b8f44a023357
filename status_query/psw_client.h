// One short-lived SNMP client per request, and the table walk that matches columns by row index.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "snmp/client/pmc_get_data.h"

class IPmsPdu;
class IPmsValue;

// What every request of one device needs to reach it.
struct PSWRequestTarget {
    const char* address;
    int protocol;
    unsigned short port;
    int version;
    const PmcUsmParam* usm;
    unsigned long timeout_ms;
    unsigned long retries;
    unsigned long max_size;
    const char* community;  // null keeps the client's default
    PmsSharedSocket* socket = nullptr;  // the device handle's, shared by its clients; null: their own
};

// Category and level of the library's failure log.
constexpr const char* PSW_LOG_CATEGORY = "PSW";
constexpr int PSW_LOG_LEVEL = 1;

void psw_log_failure(const char* step);

// A prepared client, or null with the failing code in *result (logged).
IPmcGetData* psw_prepare_client(const PSWRequestTarget& target, int* result);

// Releases a client at the end of the scope.
class PSWClientHolder {
public:
    explicit PSWClientHolder(IPmcGetData* client) : client_(client) {}
    ~PSWClientHolder()
    {
        if (client_) client_->release();
    }
    PSWClientHolder(const PSWClientHolder&) = delete;
    PSWClientHolder& operator=(const PSWClientHolder&) = delete;
    IPmcGetData* get() const { return client_; }

private:
    IPmcGetData* client_;
};

// The rows of one table walk. A row is named by its instance under the first column; the value
// of column k is the one whose name is column k followed by that same instance, wherever the
// walk met it, so a sparse column never lends a value to another row. Missing values and SNMP
// exception values are null.
class PSWWalkRows {
public:
    PSWWalkRows() = default;
    ~PSWWalkRows();
    PSWWalkRows(const PSWWalkRows&) = delete;
    PSWWalkRows& operator=(const PSWWalkRows&) = delete;

    std::size_t count() const { return instances_.size(); }
    const std::string& instance(std::size_t row) const { return instances_[row]; }
    const IPmsValue* value(std::size_t row, std::size_t column) const { return values_[row][column]; }

    // Builds the rows from the walk's answers; the list stays owned (and released) here.
    void build(IPmcPtrList<IPmsPdu>* answers, const char* const* columns, std::size_t column_count);

private:
    IPmcPtrList<IPmsPdu>* answers_ = nullptr;
    std::vector<std::string> instances_;
    std::vector<std::vector<const IPmsValue*>> values_;
};

// Adds every column, walks the first and collects the rows. 0 or the first failing code (logged).
int psw_walk(IPmcGetData* client, const char* const* columns, std::size_t column_count, PSWWalkRows* rows);

// The GET helpers: one OID, as text (buffer of PMC_TEXT_BUFFER_SIZE) or as a signed integer.
int psw_get_text(const PSWRequestTarget& target, const char* oid, bool instance_zero, char* text);
int psw_get_long(const PSWRequestTarget& target, const char* oid, bool instance_zero, long* value);

// Field conversions; a null value leaves the field zero.
int psw_value_long(const IPmsValue* value);
unsigned psw_value_unsigned(const IPmsValue* value);
void psw_value_text(const IPmsValue* value, char* out, std::size_t size);
// Up to size octets by position, the rest zero.
void psw_value_octets(const IPmsValue* value, unsigned char* out, std::size_t size);

template <std::size_t N>
void psw_value_text(const IPmsValue* value, char (&out)[N])
{
    psw_value_text(value, out, N);
}

// The first sub-identifier of an instance text ("1.5.74" gives 1), 0 when there is none.
unsigned long psw_first_sub_id(const std::string& instance);
