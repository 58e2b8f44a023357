// The print-time entry component: the class factory and objects of its one class, each object
// holding the fields defined on it, and the answer a test set for its prompts.
#include "outside/entry_prompt/entry_prompt.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// Implements a small COM class by hand, with function tables in place of C++ virtual methods.
// DllGetClassObject hands out one static factory, which creates prompts that count their
// references and hold the fields defined on them. Showing a prompt fills the caller's buffer with
// the answer a test set, or with one built from the fields. The call log, the answer and the
// object count are shared by the module's objects, and a lock guards the log and the answer.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Field {
    std::string name;
    std::vector<std::string> texts;
};

struct Prompt {
    // Must stay the first member: the methods cast the interface pointer back to Prompt.
    IEntryPrompt obj;
    std::atomic<ULONG> references{1};
    std::vector<Field> fields;
};

struct State {
    std::mutex lock;
    std::string calls;
    bool answer_set = false;
    std::string answer;
    HRESULT result = S_OK;
    // Atomic because it is changed and read without taking the lock.
    std::atomic<int> objects{0};
};

// The component's own object: it goes with the module when the module is unloaded.
State& state()
{
    static State s;
    return s;
}

// Takes the lock itself, so it must not be called while the lock is held.
void log(const std::string& line)
{
    std::lock_guard<std::mutex> guard(state().lock);
    state().calls += line + "\n";
}

// The texts of a triple, read up to its empty text (at most three).
std::vector<std::string> triple_texts(const char* triple)
{
    std::vector<std::string> out;
    // An empty text ends the list even in the middle: "A", "", "C" gives just "A". A null pointer
    // gives no texts.
    for (const char* at = triple; at && *at && out.size() < 3; at += std::strlen(at) + 1) out.emplace_back(at);
    return out;
}

std::string joined(const std::vector<std::string>& texts)
{
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? "|" : "") + texts[i];
    return out + "]";
}

HRESULT prompt_query(IEntryPrompt* self, REFIID iid, void** out);
ULONG prompt_add_ref(IEntryPrompt* self)
{
    return ++reinterpret_cast<Prompt*>(self)->references;
}
ULONG prompt_release(IEntryPrompt* self)
{
    auto* prompt = reinterpret_cast<Prompt*>(self);
    // Kept in a local because the object may be deleted before the return.
    const ULONG left = --prompt->references;
    if (left == 0) {
        log("release");
        delete prompt;
        --state().objects;
    }
    return left;
}
HRESULT prompt_reserved(IEntryPrompt*) { return E_NOTIMPL; }

HRESULT prompt_define(IEntryPrompt* self, const char* name, const char* triple)
{
    if (!name || !triple)
        return E_POINTER;
    Field field{name, triple_texts(triple)};
    log("define " + field.name + " " + joined(field.texts));
    // Appended without looking for the name, so a field defined twice is answered twice.
    reinterpret_cast<Prompt*>(self)->fields.push_back(std::move(field));
    return S_OK;
}

// The names asked for are logged but do not choose the answer: the default one covers the fields
// defined on this object, in order of definition.
HRESULT prompt_show(IEntryPrompt* self, HWND parent, const char* names, char* answer)
{
    if (!names || !answer)
        return E_POINTER;
    log(std::string("show parent=") + (parent ? "1" : "0") + " " + joined(triple_texts(names)));
    std::string bytes;
    HRESULT result = S_OK;
    bool set = false;
    {
        // Copies the setting under the lock in a block of its own, so the lock is released before
        // the answer is built.
        std::lock_guard<std::mutex> guard(state().lock);
        set = state().answer_set;
        bytes = state().answer;
        result = state().result;
    }
    if (!set) {
        for (const Field& f : reinterpret_cast<Prompt*>(self)->fields)
            bytes += f.name + "=" + (f.texts.size() > 1 ? f.texts[1] : std::string()) + std::string(1, '\0');
    }
    // Clearing the whole buffer first leaves zeros behind a short answer. One of 1024 bytes or
    // more fills it with no zero added.
    std::memset(answer, 0, kEntryAnswerBytes);
    std::memcpy(answer, bytes.data(), std::min<std::size_t>(bytes.size(), kEntryAnswerBytes));
    return result;
}

// The order must match IEntryPromptVtbl, since callers reach the methods by position.
const IEntryPromptVtbl kPromptVtbl = {prompt_query, prompt_add_ref, prompt_release, prompt_reserved,
                                      prompt_reserved, prompt_define, prompt_show};

HRESULT prompt_query(IEntryPrompt* self, REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_EntryPrompt)) {
        // The caller gets a reference of its own and has to release it.
        prompt_add_ref(self);
        *out = self;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT factory_query(IClassFactory* self, REFIID iid, void** out)
{
    *out = IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IClassFactory) ? self : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
}
// The factory is static and is not freed, so its counts are fixed numbers.
ULONG factory_add_ref(IClassFactory*) { return 2; }
ULONG factory_release(IClassFactory*) { return 1; }
HRESULT factory_create(IClassFactory*, IUnknown* outer, REFIID iid, void** out)
{
    *out = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    auto* prompt = new Prompt;
    prompt->obj.lpVtbl = &kPromptVtbl;
    ++state().objects;
    log("create");
    // The object starts with one reference. A successful query makes it two and the release below
    // leaves the caller's one; with an unknown interface the release drops it to zero and deletes
    // the object.
    const HRESULT hr = prompt_query(&prompt->obj, iid, out);
    prompt_release(&prompt->obj);
    return hr;
}
HRESULT factory_lock(IClassFactory*, BOOL) { return S_OK; }
const IClassFactoryVtbl kFactoryVtbl = {factory_query, factory_add_ref, factory_release, factory_create, factory_lock};
IClassFactory g_factory{&kFactoryVtbl};

}  // namespace

EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!IsEqualGUID(clsid, CLSID_EntryPrompt))
        return CLASS_E_CLASSNOTAVAILABLE;
    return factory_query(&g_factory, iid, out);
}

EXPORT void entry_prompt_answer(const char* bytes, unsigned size, HRESULT result)
{
    std::lock_guard<std::mutex> guard(state().lock);
    state().answer_set = true;
    // Null bytes still count as a set answer, an empty one, so the prompt then returns a buffer of
    // zeros.
    state().answer.assign(bytes ? bytes : "", bytes ? std::min(size, kEntryAnswerBytes) : 0);
    state().result = result;
}

EXPORT const char* entry_prompt_calls()
{
    static std::string copy;
    std::lock_guard<std::mutex> guard(state().lock);
    // The copy keeps the returned text steady while logging goes on, until this function is called
    // again.
    copy = state().calls;
    return copy.c_str();
}

EXPORT int entry_prompt_objects() { return state().objects; }

// The object count stays, since objects still alive will lower it when they are released.
EXPORT void entry_prompt_reset()
{
    std::lock_guard<std::mutex> guard(state().lock);
    state().calls.clear();
    state().answer_set = false;
    state().answer.clear();
    state().result = S_OK;
}
