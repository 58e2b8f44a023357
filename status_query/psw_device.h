// CPSWDevice: reads one printer's host-resources, Printer MIB and job tables into fixed records.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "snmp/client/pmc_get_data.h"
#include "status_query/psw_client.h"
#include "status_query/psw_records.h"
#include "status_query/psw_rows.h"

class IPSWPluginUSM;

class CPSWDevice {
public:
    CPSWDevice();
    ~CPSWDevice();
    CPSWDevice(const CPSWDevice&) = delete;
    CPSWDevice& operator=(const CPSWDevice&) = delete;

    // protocol is a framework code (1, 2 or 4); -2 for any other.
    int init(int protocol, const char* address, IPSWPluginUSM* usm, unsigned long timeout_ms,
             unsigned long retries, unsigned long max_size);
    void set_read_community(const char* text);
    void set_write_community(const char* text);

    int count_storage(int* count);
    int count_devices(int* count);
    int count_input_trays(int* count);
    int count_output_trays(int* count);
    int count_toners(int* count);
    int count_alerts(int* count);
    // kind 0 all jobs, 1 those not in state 17, 2 those in state 17.
    int count_jobs(unsigned kind, int* count);

    int get_storage(unsigned index, PSWStorageInfo* out) const;
    int get_device(unsigned index, PSWDeviceInfo* out) const;
    int get_input_tray(unsigned index, PSWInputTrayInfo* out) const;
    int get_output_tray(unsigned index, PSWOutputTrayInfo* out) const;
    int get_toner(unsigned index, PSWTonerInfo* out) const;
    int get_alert(unsigned index, PSWAlertInfo* out) const;
    int get_job(unsigned index, PSWJobInfo* out) const;

    int read_printer_status(PSWPrinterInfo* out);
    // kind 0 the Printer MIB's character set, 1 the enterprise one.
    int read_char_set(unsigned kind, int* value);
    int cancel_job(const char* job_id);

    // Pieces of the readings, open for tests.
    int get_indexed_long(const char* column, unsigned long row, long value, long* out);
    // Within one job reading, a text already fetched is not asked for again.
    int get_localized_text(const IPmsValue* value, const std::string& instance, char* out, std::size_t size);
    static int build_cancel_suffix(const char* job_id, std::string* suffix);

private:
    template <class Record>
    int read_table(std::vector<Record>* rows, const PSWTableColumns& table,
                   void (*records)(const PSWWalkRows&, std::vector<Record>*));
    int read_jobs(unsigned kind);
    PSWRequestTarget target(bool write) const;

    int protocol_ = 0;
    char address_[64];
    unsigned short port_ = 0;
    unsigned long timeout_ms_ = 0;
    unsigned long retries_ = 0;
    unsigned long max_size_ = 0;
    char read_community_[256];
    bool read_community_set_ = false;
    char write_community_[256];
    std::vector<PSWStorageInfo> storage_;
    std::vector<PSWDeviceInfo> devices_;
    int printer_status_ = 0;
    unsigned char error_state_[4];
    std::vector<PSWInputTrayInfo> input_trays_;
    std::vector<PSWOutputTrayInfo> output_trays_;
    std::vector<PSWTonerInfo> toners_;
    std::vector<PSWAlertInfo> alerts_;
    std::vector<PSWJobInfo> jobs_;
    int printer_char_set_ = 0;
    int enterprise_char_set_ = 0;
    int version_ = 0;
    PmcUsmParam usm_{};
    // One socket for every request of this device, made by init.
    PmsSharedSocket* socket_ = nullptr;
    // The localized texts of the job reading in progress, by the OID they were asked at.
    std::map<std::string, std::string>* texts_ = nullptr;
};
