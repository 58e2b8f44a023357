// The component registry: registration, selection by name, -8 without a component,
// forwarding to the encoder and decoder, and the caller keeping its PDU and target.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "snmp/core/pmc_byte_buffer.h"
#include "snmp/core/pmc_component.h"
#include "snmp/core/pms_message.h"

namespace {

// Counts itself in and out through the shared counter, so a test can see whether the registry
// released each packet it made. It never touches the PDU or target beyond storing the pointers,
// which lets the test use made-up addresses.
class FakePacket final : public IPmsSnmpPacket {
public:
    explicit FakePacket(int* alive) : alive_(alive) { ++*alive_; }
    void release() override
    {
        --*alive_;
        delete this;
    }
    IPmsSnmpPacket* clone(long*) const override { return nullptr; }
    bool equals(const IPmsSnmpPacket*) const override { return false; }
    void set_target(IPmsSnmpTarget* t) override { target = t; }
    void set_pdu(IPmsPdu* p) override { pdu = p; }
    // Taking empties the slot, so ownership passes to the caller and a second take gives null.
    IPmsSnmpTarget* take_target() override { return std::exchange(target, nullptr); }
    IPmsPdu* take_pdu() override { return std::exchange(pdu, nullptr); }
    IPmsSnmpTarget* get_target() const override { return target; }
    IPmsPdu* get_pdu() const override { return pdu; }
    IPmsSnmpTarget* target = nullptr;
    IPmsPdu* pdu = nullptr;

private:
    ~FakePacket() override = default;
    int* alive_;
};

// Outlives the fakes, which delete themselves on release; the results are therefore read from here
// after each registry call. The three counters hold live objects, not totals.
struct Calls {
    int encoders = 0, decoders = 0, packets_alive = 0;
    // Starts at a value the test never passes, so a translation type of 0 arriving at the decoder
    // can be told from no call at all.
    int translation = -99;
    bool header_only = false;
    IPmsPdu* seen_pdu = nullptr;
};

class FakeEncoder final : public IPmsMessageEncoder {
public:
    explicit FakeEncoder(Calls* calls) : calls_(calls) { ++calls_->encoders; }
    void release() override
    {
        --calls_->encoders;
        delete this;
    }
    void set_buffer(CPmcByteBuffer* b) override { buffer = b; }
    long encode_packet(IPmsSnmpPacket* packet) override
    {
        calls_->seen_pdu = packet->get_pdu();
        // The two codes show whether set_buffer came before encoding: -211 proves the buffer was
        // in place, -1 that it was missing.
        return buffer ? -211 : -1;
    }
    std::size_t get_encoded_count() const override { return 3; }
    CPmcByteBuffer* buffer = nullptr;

private:
    Calls* calls_;
};

class FakeDecoder final : public IPmsMessageDecoder {
public:
    explicit FakeDecoder(Calls* calls) : calls_(calls) { ++calls_->decoders; }
    void release() override
    {
        --calls_->decoders;
        delete this;
    }
    void set_buffer(CPmcByteBuffer*) override {}
    void set_translation_type(int type) override { calls_->translation = type; }
    void set_header_only(bool on) override { calls_->header_only = on; }
    long decode_packet(IPmsSnmpPacket* packet) override
    {
        calls_->seen_pdu = packet->get_pdu();
        // A fixed failure code that the test can recognise when the registry passes it through.
        return -250;
    }

private:
    Calls* calls_;
};

// Lives on the test's stack and hands out a new fake on every create call, all of them reporting
// to the same Calls.
class FakeComponent final : public IPmcComponent {
public:
    FakeComponent(const char* name, Calls* calls) : name_(name), calls_(calls) {}
    const char* get_name() const override { return name_; }
    IPmsMessageEncoder* create_encoder(long* e) override
    {
        *e = 0;
        return new FakeEncoder(calls_);
    }
    IPmsMessageDecoder* create_decoder(long* e) override
    {
        *e = 0;
        return new FakeDecoder(calls_);
    }
    IPmsSnmpPacket* create_packet(long* e) override
    {
        *e = 0;
        return new FakePacket(&calls_->packets_alive);
    }

private:
    const char* name_;
    Calls* calls_;
};

}  // namespace

TEST(ComponentRegistry, SelectFindAndForward)
{
    Calls calls;
    FakeComponent first("First", &calls), second("Second", &calls);
    CPmcComponentRegistry registry;
    EXPECT_EQ(registry.get_component_name(), nullptr);
    CPmcByteBuffer buffer;
    std::size_t count = 0;
    // Without a component the answer is -8 even though the packet is null as well; once one is
    // selected, the same null packet gives -2.
    EXPECT_EQ(registry.encode_packet(nullptr, &buffer, &count), -8);

    ASSERT_EQ(registry.register_component(&first), 0);
    ASSERT_EQ(registry.register_component(&second), 0);
    // The component registered last becomes the current one.
    EXPECT_STREQ(registry.get_component_name(), "Second");
    EXPECT_EQ(registry.register_component(nullptr), -2);

    // Starts at 1 so that the 0 below must have been written by the look-up.
    int error = 1;
    EXPECT_EQ(registry.find_component("First", &error), &first);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(registry.find_component("first", &error), nullptr);  // case-sensitive
    EXPECT_EQ(error, -2);
    // A null name finds nothing but is no error, unlike an unknown name, which gives -2.
    EXPECT_EQ(registry.find_component(nullptr, &error), nullptr);
    EXPECT_EQ(error, 0);

    EXPECT_EQ(registry.select_component("Nope"), -2);
    // A failed selection leaves the current component as it was.
    EXPECT_STREQ(registry.get_component_name(), "Second");
    EXPECT_EQ(registry.select_component("First"), 0);
    EXPECT_STREQ(registry.get_component_name(), "First");

    // encode wraps the caller's PDU in a temporary packet and hands it back.
    IPmsPdu* pdu = reinterpret_cast<IPmsPdu*>(0x1000);
    // These addresses are never dereferenced; the fakes only store and compare them.
    IPmsSnmpTarget* target = reinterpret_cast<IPmsSnmpTarget*>(0x2000);
    EXPECT_EQ(registry.encode(pdu, target, &buffer, &count), -211);
    // The count is filled in although encoding failed with -211.
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(calls.seen_pdu, pdu);
    // Both counters back at 0 show that the temporary packet and the encoder were released on the
    // failing path too.
    EXPECT_EQ(calls.packets_alive, 0);
    EXPECT_EQ(calls.encoders, 0);
    EXPECT_EQ(registry.encode_packet(nullptr, &buffer, &count), -2);

    EXPECT_EQ(registry.decode(&buffer, pdu, target, 0), -250);
    EXPECT_EQ(calls.translation, 0);
    EXPECT_EQ(calls.decoders, 0);
    EXPECT_EQ(calls.packets_alive, 0);
    int status = 0, id = 0;
    // The missing id pointer is refused with -2; the next call, with both pointers given, gets as
    // far as the decoder and its -250.
    EXPECT_EQ(registry.decode_header(&buffer, &status, nullptr, 1), -2);
    EXPECT_EQ(registry.decode_header(&buffer, &status, &id, 1), -250);
    EXPECT_TRUE(calls.header_only);
    EXPECT_EQ(calls.packets_alive, 0);

    // A null name clears the current component; every codec operation then answers -8.
    EXPECT_EQ(registry.select_component(nullptr), 0);
    EXPECT_EQ(registry.get_component_name(), nullptr);
    EXPECT_EQ(registry.encode(pdu, target, &buffer, &count), -8);
    EXPECT_EQ(registry.encode_packet(nullptr, &buffer, &count), -8);
    EXPECT_EQ(registry.decode(&buffer, pdu, target, 0), -8);
    EXPECT_EQ(registry.decode_packet(&buffer, nullptr, 0), -8);
    EXPECT_EQ(registry.decode_header(&buffer, &status, &id, 0), -8);
}

TEST(ByteBuffer, OwnerKindsAndOffsets)
{
    // Follows one buffer through memory it reserved, memory handed to it and memory it merely
    // borrows, since each must be treated differently when let go.
    int error = 1;
    CPmcByteBuffer* buffer = pms_create_byte_buffer(&error);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(buffer->get_size(), 0u);
    ASSERT_TRUE(buffer->reserve(100));
    EXPECT_EQ(buffer->get_capacity(), 100u);
    buffer->set_data_offset(60);
    // The size is what lies from the offset to the end: 100 - 60 = 40. The capacity stays 100.
    EXPECT_EQ(buffer->get_size(), 40u);
    EXPECT_EQ(buffer->get_data_pointer(), buffer->get_base() + 60);
    buffer->set_data_offset(500);  // clamped to the end
    EXPECT_EQ(buffer->get_size(), 0u);

    auto* heap = static_cast<unsigned char*>(std::malloc(16));
    buffer->attach(heap, 16, CPmcByteBuffer::OWNER_HEAP);  // frees the reserved memory
    EXPECT_EQ(buffer->get_size(), 16u);
    std::size_t capacity = 0;
    // Detaching gives the memory back to the caller, who must free it; the buffer is left without
    // a base.
    EXPECT_EQ(buffer->detach(&capacity), heap);
    EXPECT_EQ(capacity, 16u);
    EXPECT_EQ(buffer->get_base(), nullptr);
    std::free(heap);

    unsigned char local[8];
    // The array is on the stack, so the owner kind must keep the buffer from freeing it.
    buffer->attach(local, sizeof local, 7);  // not owned: never freed
    buffer->free_memory();
    EXPECT_EQ(buffer->get_capacity(), 0u);
    buffer->release();
}
