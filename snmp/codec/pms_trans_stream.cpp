// The "TransStream" component: makes BER encoders and decoders, registered at start-up.
#include <new>

#include "snmp/codec/pms_ber_codec.h"
#include "snmp/codec/pms_pdu.h"
#include "snmp/core/pmc_result.h"
#include "snmp/core/pms_value_base.h"

namespace {

class CPmsTransStream final : public IPmcComponent {
public:
    const char* get_name() const override { return "TransStream"; }

    IPmsMessageEncoder* create_encoder(long* error) override
    {
        IPmsMessageEncoder* encoder = new (std::nothrow) CPmsBerEncoder;
        pms_set_error(error, encoder ? PMC_OK : PMC_E_NO_MEMORY);
        return encoder;
    }

    IPmsMessageDecoder* create_decoder(long* error) override
    {
        IPmsMessageDecoder* decoder = new (std::nothrow) CPmsBerDecoder;
        pms_set_error(error, decoder ? PMC_OK : PMC_E_NO_MEMORY);
        return decoder;
    }

    IPmsSnmpPacket* create_packet(long* error) override { return pms_create_snmp_packet(error); }
};

CPmsTransStream trans_stream;

// Registered before any request can be made; the library links this file whole.
const bool registered = pmc_get_component_registry()->register_component(&trans_stream) == PMC_OK;

}  // namespace

IPmcComponent* pms_trans_stream_component()
{
    (void)registered;
    return &trans_stream;
}
