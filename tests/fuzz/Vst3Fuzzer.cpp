// The built VST3 bundle as a host drives it, through its own module: the factory, then one fresh
// component and edit controller per input, connected to each other, and the calls an input spells
// out in turn (tests/fuzz/vst3-seeds.py writes inputs and describes the layout). Whatever the
// input says, the host side keeps the VST3 contract about memory: every count it claims is a count
// of entries that exist (or fewer), every buffer holds the samples and channels it is said to hold,
// every stream holds the bytes it reports. Values (sample counts against the announced maximum,
// parameter values, offsets, tempos, flags, state bytes) are anything; so a finding is the plug-in's.

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <pluginterfaces/vst/ivstunits.h>

#include "fuzz/LibFuzzerEntryPoints.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace Steinberg;

namespace
{
// The largest block the host side builds buffers for: the fuzzer's memory stays bounded, and a
// count above it is never claimed.
constexpr int32 largestBuiltBlock = 1 << 16;
// Caps on what one input can build. The fill functions take a byte modulo the cap plus one, so the
// cap itself can occur: a bus count byte of 7 gives 7 % 4 = 3 buses. The reserve sizes in
// process() derive from the bus and channel caps and must stay tied to them.
constexpr int maximumBuses = 3;
constexpr int maximumChannels = 8;
constexpr int maximumQueues = 8;
constexpr int maximumPoints = 8;
constexpr int maximumEvents = 8;
// Bounds what the plug-in may add in one block: queues, points in a queue, and output events.
// FuzzParameterChanges also reserves this many queues, and its pointers stay valid only while the
// limit and the reserve agree.
constexpr int maximumOutputs = 64;

// The input, read from the front a field at a time; past its end every field reads as zero.
class HostCalls
{
public:
    // Borrows the input without copying it, so it must not outlive the fuzzer call that supplied
    // the bytes.
    HostCalls (const uint8_t* dataIn, size_t sizeIn)
        : data (dataIn)
        , size (sizeIn)
    {
    }

    // The position may lie beyond the size, because reads advance by the full width of what was
    // asked for; hence a comparison rather than an equality test.
    bool isEmpty() const { return position >= size; }

    // Copies raw bytes into a zeroed value, so Value must be trivially copyable. A field cut off
    // by the end of the input keeps the bytes that were there and zeros for the rest: an int32
    // with three bytes left gets those three, then one zero byte.
    template <typename Value>
    Value read()
    {
        Value value {};
        const auto count = std::min (sizeof (Value), size - std::min (position, size));
        std::memcpy (&value, data + position, count);
        position += sizeof (Value);
        return value;
    }

    uint8_t byte() { return read<uint8_t>(); }
    // Only the lowest bit counts, so 2 reads as false and 3 as true.
    bool flag() { return (byte() & 1) != 0; }

    // Returns fewer bytes than asked for when the input runs out, without padding, yet advances by
    // the full count. A caller that needs an exact length must resize the result itself, as
    // fillEvents does for data events.
    std::vector<uint8_t> bytes (size_t count)
    {
        const auto available = size - std::min (position, size);
        const auto taken = std::min (count, available);
        std::vector<uint8_t> result (data + std::min (position, size), data + std::min (position, size) + taken);
        position += count;
        return result;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

// The host's own objects live on the fuzzer's stack or for the whole run: their reference counts
// do not own them.
#define ORBIVEX_FUZZ_UNOWNED_REFERENCES               \
    uint32 PLUGIN_API addRef() override { return 1; } \
    uint32 PLUGIN_API release() override { return 1; }

// The context handed to initialize() on both halves of an instance. It can name itself but creates
// no objects, so a plug-in that asks it for a message gets a refusal and has to cope.
class FuzzHost final : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        // On a match the SDK macro calls addRef, stores the cast pointer and returns from the
        // method; the lines after it run only for an interface that is not offered.
        QUERY_INTERFACE (iid, obj, FUnknown::iid, Vst::IHostApplication)
        QUERY_INTERFACE (iid, obj, Vst::IHostApplication::iid, Vst::IHostApplication)
        *obj = nullptr;
        return kNoInterface;
    }

    ORBIVEX_FUZZ_UNOWNED_REFERENCES

    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const char text[] = "OrbivexVst3Fuzzer";
        // The whole 128-character buffer is zeroed first, so nothing uninitialised reaches the
        // plug-in after the 17 letters and their terminator.
        std::fill (name, name + 128, 0);
        std::copy (std::begin (text), std::end (text), name);
        return kResultOk;
    }

    // The out pointer is cleared before the refusal, so a caller that ignores the result sees null
    // instead of an old value.
    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kNotImplemented;
    }
};

// Accepts edits and restart requests without acting on them: a restart request does not make the
// host query parameters or buses again, so the ids collected at load time stay in use.
class FuzzComponentHandler final : public Vst::IComponentHandler
{
public:
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        QUERY_INTERFACE (iid, obj, FUnknown::iid, Vst::IComponentHandler)
        QUERY_INTERFACE (iid, obj, Vst::IComponentHandler::iid, Vst::IComponentHandler)
        *obj = nullptr;
        return kNoInterface;
    }

    ORBIVEX_FUZZ_UNOWNED_REFERENCES

    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent (int32) override { return kResultOk; }
};

// A stream as hosts hand them over: a block of memory read, written and sought within its size.
class FuzzStream final : public IBStream, public ISizeableStream
{
public:
    FuzzStream() = default;
    explicit FuzzStream (std::vector<uint8_t> bytesIn)
        : bytes (std::move (bytesIn))
    {
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        // Both bases derive from FUnknown, so a request for it needs one fixed path; going through
        // IBStream gives the same pointer each time, which COM-style identity requires.
        QUERY_INTERFACE (iid, obj, FUnknown::iid, IBStream)
        QUERY_INTERFACE (iid, obj, IBStream::iid, IBStream)
        QUERY_INTERFACE (iid, obj, ISizeableStream::iid, ISizeableStream)
        *obj = nullptr;
        return kNoInterface;
    }

    ORBIVEX_FUZZ_UNOWNED_REFERENCES

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // The position stays between zero and the size, as write() grows the block and seek()
        // refuses to leave it, so the difference is never negative. With 10 bytes, position 8 and
        // a request for 4, the count is 2.
        const auto count = numBytes > 0 ? std::min<int64> (numBytes, size() - position) : 0;

        if (count > 0)
            std::memcpy (buffer, bytes.data() + position, static_cast<size_t> (count));

        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = static_cast<int32> (count);

        // A short read, even one of zero bytes at the end, is still a success; the plug-in learns
        // of it only through the count. A negative request copies nothing, reports zero and fails.
        return numBytes >= 0 ? kResultOk : kInvalidArgument;
    }

    // The limit is on the end position, 1 << 24 or 16 MiB, not on a single write. The sum is taken
    // in 64 bits, so a large numBytes cannot wrap around it. A refused write changes neither the
    // block, the position nor the reported count.
    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        // Bounded like a host's memory: a state of more than a few megabytes is no state.
        if (numBytes < 0 || position + numBytes > (int64 { 1 } << 24))
            return kResultFalse;

        // Grows the block only when the write passes its end; a write after seeking back
        // overwrites bytes in place and keeps what follows them.
        if (position + numBytes > size())
            bytes.resize (static_cast<size_t> (position + numBytes));

        if (numBytes > 0)
            std::memcpy (bytes.data() + position, buffer, static_cast<size_t> (numBytes));

        position += numBytes;

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        // The point that pos is relative to. An unknown mode also falls to zero here, but the
        // check below refuses it before the base is used.
        const auto base = mode == kIBSeekCur ? position : mode == kIBSeekEnd ? size()
                                                                             : 0;

        // The limits are moved to pos instead of testing base + pos, which could overflow for an
        // extreme pos. With 10 bytes and position 4, a relative seek may go from -4 to 6. A
        // refusal leaves the position and the result untouched.
        if ((mode != kIBSeekSet && mode != kIBSeekCur && mode != kIBSeekEnd) || pos < -base || pos > size() - base)
            return kResultFalse;

        position = base + pos;

        if (result != nullptr)
            *result = position;

        return kResultOk;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos == nullptr)
            return kInvalidArgument;

        *pos = position;
        return kResultOk;
    }

    tresult PLUGIN_API getStreamSize (int64& result) override
    {
        result = size();
        return kResultOk;
    }

    // Resizing is refused, so the block changes its length only through write().
    tresult PLUGIN_API setStreamSize (int64) override { return kResultFalse; }

    const std::vector<uint8_t>& getBytes() const { return bytes; }

private:
    int64 size() const { return static_cast<int64> (bytes.size()); }

    std::vector<uint8_t> bytes;
    int64 position = 0;
};

// One parameter's changes in a block: the points it holds, and the count it claims (never more).
class FuzzQueue final : public Vst::IParamValueQueue
{
public:
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        QUERY_INTERFACE (iid, obj, FUnknown::iid, Vst::IParamValueQueue)
        QUERY_INTERFACE (iid, obj, Vst::IParamValueQueue::iid, Vst::IParamValueQueue)
        *obj = nullptr;
        return kNoInterface;
    }

    ORBIVEX_FUZZ_UNOWNED_REFERENCES

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    // The claimed count is kept apart from the number of points, so an input can announce fewer
    // points than the queue holds.
    int32 PLUGIN_API getPointCount() override { return claimed; }

    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override
    {
        // Checked against the points that exist, not the claimed count: a point beyond the claim
        // is still answered, and an index outside the storage is refused with the outputs left
        // alone.
        if (index < 0 || index >= static_cast<int32> (points.size()))
            return kResultFalse;

        sampleOffset = points[static_cast<size_t> (index)].first;
        value = points[static_cast<size_t> (index)].second;
        return kResultOk;
    }

    // Used when the plug-in writes its output changes. Points are appended in the order of the
    // calls, without sorting by offset, and the claim follows the real count again.
    tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override
    {
        if (points.size() >= static_cast<size_t> (maximumOutputs))
            return kResultFalse;

        index = static_cast<int32> (points.size());
        points.emplace_back (sampleOffset, value);
        claimed = static_cast<int32> (points.size());
        return kResultOk;
    }

    Vst::ParamID id = 0;
    // Must never exceed points.size(). fillParameterChanges sets it with a minimum, addPoint sets
    // it to the exact size.
    int32 claimed = 0;
    std::vector<std::pair<int32, Vst::ParamValue>> points;
};

// Serves both directions of a block: fillParameterChanges fills the queues directly for the input
// side, while the plug-in adds its own through addParameterData on the output side.
class FuzzParameterChanges final : public Vst::IParameterChanges
{
public:
    // The plug-in receives raw pointers to elements of this vector. Reserving the full limit keeps
    // them valid, since a reallocation while queues are being added would leave earlier pointers
    // dangling.
    FuzzParameterChanges() { queues.reserve (maximumOutputs); }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        QUERY_INTERFACE (iid, obj, FUnknown::iid, Vst::IParameterChanges)
        QUERY_INTERFACE (iid, obj, Vst::IParameterChanges::iid, Vst::IParameterChanges)
        *obj = nullptr;
        return kNoInterface;
    }

    ORBIVEX_FUZZ_UNOWNED_REFERENCES

    int32 PLUGIN_API getParameterCount() override { return claimed; }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        // Bounded by the queues that exist, so an index past the claimed count but within the
        // vector still gets its queue, and anything else gets null.
        return index >= 0 && index < static_cast<int32> (queues.size()) ? &queues[static_cast<size_t> (index)] : nullptr;
    }

    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        // A second request for the same parameter returns its existing queue, so the output side
        // holds one queue per id. The input side skips this search and may hold the same id twice,
        // as two fields of an input can pick the same parameter.
        for (size_t i = 0; i < queues.size(); ++i)
        {
            if (queues[i].id == id)
            {
                index = static_cast<int32> (i);
                return &queues[i];
            }
        }

        // Reserved up front, so a queue handed out earlier stays where it is.
        if (queues.size() >= static_cast<size_t> (maximumOutputs))
            return nullptr;

        index = static_cast<int32> (queues.size());
        queues.emplace_back().id = id;
        claimed = static_cast<int32> (queues.size());
        return &queues.back();
    }

    // Must not exceed queues.size(); on the input side it may be lower.
    int32 claimed = 0;
    std::vector<FuzzQueue> queues;
};

// Holds input events together with the memory their pointers refer to, and collects output events.
// The list therefore has to outlive the process() call that reads it.
class FuzzEventList final : public Vst::IEventList
{
public:
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        QUERY_INTERFACE (iid, obj, FUnknown::iid, Vst::IEventList)
        QUERY_INTERFACE (iid, obj, Vst::IEventList::iid, Vst::IEventList)
        *obj = nullptr;
        return kNoInterface;
    }

    ORBIVEX_FUZZ_UNOWNED_REFERENCES

    int32 PLUGIN_API getEventCount() override { return claimed; }

    tresult PLUGIN_API getEvent (int32 index, Vst::Event& e) override
    {
        if (index < 0 || index >= static_cast<int32> (events.size()))
            return kResultFalse;

        e = events[static_cast<size_t> (index)];
        return kResultOk;
    }

    // Copies the event as it is, including any pointer in it. Nothing here follows those pointers
    // afterwards, so the plug-in's memory behind them need not outlive the call.
    tresult PLUGIN_API addEvent (Vst::Event& e) override
    {
        if (events.size() >= static_cast<size_t> (maximumOutputs))
            return kResultFalse;

        events.push_back (e);
        claimed = static_cast<int32> (events.size());
        return kResultOk;
    }

    int32 claimed = 0;
    std::vector<Vst::Event> events;
    // What the events' pointers point at: data bytes and UTF-16 texts, each as long as it says.
    std::vector<std::vector<uint8_t>> payloads;
    // A short string keeps its characters inside the string object, so moving the object would
    // invalidate the text pointer in its event. This vector must not reallocate once an event
    // points into it.
    std::vector<std::u16string> texts;
};

// Returns null for a null object or an unsupported interface. Otherwise the successful query has
// added a reference that the caller owns and has to release.
template <typename Interface>
Interface* queried (FUnknown* object)
{
    void* result = nullptr;

    if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
        return nullptr;

    return static_cast<Interface*> (result);
}

// The module, loaded once for the run, and what the first instance says about it.
struct LoadedModule
{
    IPluginFactory* factory = nullptr;
    TUID componentClass {};
    TUID controllerClass {};
    // Ids the resident controller reported, in its order. parameterId() indexes them with one
    // input byte, so their order and number affect what a stored input means.
    std::vector<Vst::ParamID> parameterIds;
    std::vector<uint8_t> stateTrailer; // the wrapper's own data after the plug-in's block
    // Instances get the addresses of this host and the handler, so both live in the module object,
    // which outlasts the instances made for inputs.
    FuzzHost host;
    FuzzComponentHandler handler;
};

LoadedModule module;

// Owns one reference for each non-null pointer, from creation or from a query. There is no
// destructor: destroy() has to be called to give them back.
struct Instance
{
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentConnection = nullptr;
    Vst::IConnectionPoint* controllerConnection = nullptr;
    // These two flags record what was last asked of the plug-in, whether or not it agreed, so that
    // destroy() knows which states to leave.
    bool active = false;
    bool processing = false;
};

void release (FUnknown* object)
{
    if (object != nullptr)
        object->release();
}

// Builds a connected pair in the order a host uses: create, query, initialize, connect, then set
// the handler. It returns false when a class cannot be created or the component offers no audio
// processor; both callers abort on that.
bool create (Instance& instance)
{
    void* component = nullptr;
    void* controller = nullptr;

    // The controller is only tried once the component exists. If the controller fails, the
    // component is already held and is released below; if the component fails, both pointers are
    // null and release() skips them.
    if (module.factory->createInstance (module.componentClass, Vst::IComponent::iid, &component) != kResultOk
        || module.factory->createInstance (module.controllerClass, Vst::IEditController::iid, &controller) != kResultOk)
    {
        release (static_cast<Vst::IComponent*> (component));
        release (static_cast<Vst::IEditController*> (controller));
        return false;
    }

    instance.component = static_cast<Vst::IComponent*> (component);
    instance.controller = static_cast<Vst::IEditController*> (controller);
    instance.processor = queried<Vst::IAudioProcessor> (instance.component);
    instance.componentConnection = queried<Vst::IConnectionPoint> (instance.component);
    instance.controllerConnection = queried<Vst::IConnectionPoint> (instance.controller);

    // Both halves are initialized before they are connected, since connecting may already make
    // them exchange messages.
    instance.component->initialize (&module.host);
    instance.controller->initialize (&module.host);

    if (instance.componentConnection != nullptr && instance.controllerConnection != nullptr)
    {
        // Each side needs the other's connection point, so the link is made in both directions,
        // and only if both offer one.
        instance.componentConnection->connect (instance.controllerConnection);
        instance.controllerConnection->connect (instance.componentConnection);
    }

    instance.controller->setComponentHandler (&module.handler);
    return instance.processor != nullptr;
}

// Taken down as a host does, whatever state the calls left it in.
void destroy (Instance& instance)
{
    // Processing is stopped before the component is deactivated, and both happen before
    // terminate(), the reverse of how a host starts them. The processor pointer is not checked
    // because create() succeeded only with one.
    if (instance.processing)
        instance.processor->setProcessing (false);

    if (instance.active)
        instance.component->setActive (false);

    instance.controller->setComponentHandler (nullptr);

    if (instance.componentConnection != nullptr && instance.controllerConnection != nullptr)
    {
        // The halves hold pointers to each other, so the link is cut on both sides while both
        // still exist.
        instance.componentConnection->disconnect (instance.controllerConnection);
        instance.controllerConnection->disconnect (instance.componentConnection);
    }

    instance.controller->terminate();
    instance.component->terminate();

    // The queried interfaces give back their references first and the two created objects last.
    // Clearing the struct then leaves no stale pointer or flag behind.
    release (instance.componentConnection);
    release (instance.controllerConnection);
    release (instance.processor);
    release (instance.controller);
    release (instance.component);
    instance = {};
}

// Favours ids the plug-in knows while still reaching others. With 20 known ids, byte 5 picks the
// sixth, byte 30 becomes the id 30 itself, and 255 reads four more bytes as an arbitrary id. With
// 256 or more known ids only the first 256 can be picked.
Vst::ParamID parameterId (HostCalls& calls)
{
    const auto choice = calls.byte();

    if (choice < module.parameterIds.size())
        return module.parameterIds[choice];

    return choice == 0xff ? calls.read<uint32>() : static_cast<Vst::ParamID> (choice);
}

// A state stream: the input's bytes as they are, or as the plug-in's block ("VC2!", the stored
// length, the text, its zero) for a text from the input, each with or without the wrapper's
// trailer a real save ends with.
FuzzStream stateStream (HostCalls& calls)
{
    // Bit 1 wraps the payload as the plug-in's block, bit 2 appends the trailer, and bit 4 takes
    // the stored length from the input; bit 4 matters only together with bit 1. The payload's
    // two-byte count is read next, then the payload, then that optional length.
    const auto shape = calls.byte();
    auto payload = calls.bytes (calls.read<uint16_t>());
    std::vector<uint8_t> bytes;

    if ((shape & 1) != 0)
    {
        // A length from the input may disagree with the text that follows, which tests a reader
        // that relies on it. The honest length leaves out the closing zero, matching how
        // loadModule measures a real save.
        const auto length = (shape & 4) != 0 ? calls.read<uint32_t>() : static_cast<uint32_t> (payload.size());
        bytes = { 'V', 'C', '2', '!' };
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back (static_cast<uint8_t> (length >> shift));
        // The payload is shorter than its count when the input ran out, so the honest length above
        // is taken from the bytes actually obtained.
        bytes.insert (bytes.end(), payload.begin(), payload.end());
        bytes.push_back (0);
    }
    else
    {
        bytes = std::move (payload);
    }

    if ((shape & 2) != 0)
        bytes.insert (bytes.end(), module.stateTrailer.begin(), module.stateTrailer.end());

    return FuzzStream (std::move (bytes));
}

std::u16string textOf (HostCalls& calls)
{
    // At most 127 units, which with the terminator still fits a String128. The units are
    // arbitrary, so unpaired surrogates and embedded zeros can occur.
    const auto length = calls.byte() % 128;
    std::u16string text;

    for (int i = 0; i < length; ++i)
        text += static_cast<char16_t> (calls.read<uint16_t>());

    return text;
}

// The events of a block. The union's pointers point at what the event says they hold; a type
// the SDK does not know carries no pointer.
void fillEvents (HostCalls& calls, FuzzEventList& list)
{
    const auto count = calls.byte() % (maximumEvents + 1);
    // Each event adds at most one payload or one text, so reserving the event count is enough to
    // keep earlier buffers and strings in place while later ones are added.
    list.payloads.reserve (static_cast<size_t> (count));
    list.texts.reserve (static_cast<size_t> (count));

    for (int i = 0; i < count; ++i)
    {
        // The whole struct comes from the input, including bytes that would be pointers. An event
        // type that carries a pointer therefore needs its own case below to replace it before the
        // event is listed.
        auto e = calls.read<Vst::Event>();

        switch (e.type)
        {
            case Vst::Event::kNoteOnEvent:
            case Vst::Event::kNoteOffEvent:
            case Vst::Event::kPolyPressureEvent:
            case Vst::Event::kNoteExpressionValueEvent:
            case Vst::Event::kLegacyMIDICCOutEvent:
                break;

            case Vst::Event::kDataEvent:
                // Keeps a data event below 256 bytes: a size field of 300 becomes 44.
                e.data.size %= 256;
                list.payloads.push_back (calls.bytes (e.data.size));
                // If the input ended early, the missing bytes are filled with zeros, so the buffer
                // really has the size the event states.
                list.payloads.back().resize (e.data.size);
                e.data.bytes = list.payloads.back().data();
                break;

            case Vst::Event::kNoteExpressionTextEvent:
                list.texts.push_back (textOf (calls));
                // The length counts UTF-16 units without the terminator, which c_str() still
                // supplies after them. At most 127, it also fits the 16-bit length fields of the
                // chord and scale events.
                e.noteExpressionText.textLen = static_cast<uint32> (list.texts.back().size());
                e.noteExpressionText.text = reinterpret_cast<const Vst::TChar*> (list.texts.back().c_str());
                break;

            case Vst::Event::kChordEvent:
                list.texts.push_back (textOf (calls));
                e.chord.textLen = static_cast<uint16> (list.texts.back().size());
                e.chord.text = reinterpret_cast<const Vst::TChar*> (list.texts.back().c_str());
                break;

            case Vst::Event::kScaleEvent:
                list.texts.push_back (textOf (calls));
                e.scale.textLen = static_cast<uint16> (list.texts.back().size());
                e.scale.text = reinterpret_cast<const Vst::TChar*> (list.texts.back().c_str());
                break;

            default:
                // The members of the union share one offset, so clearing from noteOn to the end of
                // the struct wipes whichever member the plug-in might read, pointers included.
                std::memset (&e.noteOn, 0, sizeof (Vst::Event) - offsetof (Vst::Event, noteOn));
                break;
        }

        list.events.push_back (e);
    }

    // With 5 events a byte of 3 claims 3 and a byte of 200 claims 5. When the input has run out,
    // the byte is zero and no events are claimed, although they are stored.
    list.claimed = std::min<int32> (count, calls.byte());
}

void fillParameterChanges (HostCalls& calls, FuzzParameterChanges& changes)
{
    const auto count = calls.byte() % (maximumQueues + 1);

    for (int i = 0; i < count; ++i)
    {
        // Added directly to the vector, so the same parameter can appear in several queues. At
        // most 8 are made, well within the reserved room, so the reference stays valid.
        auto& queue = changes.queues.emplace_back();
        queue.id = parameterId (calls);
        const auto points = calls.byte() % (maximumPoints + 1);

        for (int p = 0; p < points; ++p)
        {
            // Read in a statement of its own because the order in which function arguments are
            // evaluated is unspecified; two reads in one call could swap the fields between
            // compilers.
            const auto offset = calls.read<int32>();
            queue.points.emplace_back (offset, calls.read<double>());
        }

        queue.claimed = std::min<int32> (points, calls.byte());
    }

    changes.claimed = std::min<int32> (count, calls.byte());
}

// One block: buses of channels that hold the block's samples (room for either sample size), the
// parameter changes, the events and the transport, as the input gives them.
struct Block
{
    // The channels own the samples, the pointers hold one array of channel addresses per bus, and
    // the bus structs refer to those arrays. All of it must stay in place until process() on the
    // plug-in has returned.
    std::vector<std::vector<double>> channels;
    std::vector<std::vector<void*>> pointers;
    std::vector<Vst::AudioBusBuffers> inputs, outputs;
    FuzzParameterChanges inputChanges, outputChanges;
    FuzzEventList inputEvents, outputEvents;
    Vst::ProcessContext context {};
};

void fillBuses (HostCalls& calls, Block& block, std::vector<Vst::AudioBusBuffers>& buses, int32 samples)
{
    const auto count = calls.byte() % (maximumBuses + 1);
    buses.resize (static_cast<size_t> (count));

    for (auto& bus : buses)
    {
        bus.numChannels = calls.byte() % (maximumChannels + 1);
        bus.silenceFlags = calls.read<uint64>();
        auto& pointers = block.pointers.emplace_back();

        for (int c = 0; c < bus.numChannels; ++c)
        {
            // Doubles give room for either sample size, and at least one is allocated so that a
            // channel address is never null, even for an empty or negative block.
            auto& channel = block.channels.emplace_back (static_cast<size_t> (std::max (samples, 1)));
            // Both readings of this value are finite: as doubles it is 0.25, and as 32-bit floats
            // on a little-endian machine the same bytes alternate between 0 and 1.625.
            for (auto& sample : channel)
                sample = 0.25;
            pointers.push_back (channel.data());
        }

        // The SDK keeps the 32-bit and 64-bit channel arrays in a union, so this one assignment
        // serves both sample sizes. A bus without channels gets null.
        bus.channelBuffers32 = bus.numChannels > 0 ? reinterpret_cast<Vst::Sample32**> (pointers.data()) : nullptr;
    }
}

// Picks a sample count around the announced maximum. Both fields are read whichever choice is
// taken, so the function uses five bytes each time. No result exceeds largestBuiltBlock.
int32 blockLength (HostCalls& calls, int32 announced)
{
    const auto choice = calls.byte() % 4;
    const auto value = calls.read<int32>();

    switch (choice)
    {
        case 0:
            return std::clamp (announced, 0, largestBuiltBlock);
        case 1:
            return static_cast<int32> (static_cast<uint32> (value) % 4097);
        case 2:
            // Lands up to three samples either side of the announced size: 1024 with the value 6
            // gives 1024 + 2 = 1026, more than was announced. The sum is made in 64 bits as the
            // announced size may be near the int32 limit, and the lower clamp still lets -1
            // through.
            return static_cast<int32> (std::clamp<int64> (int64 { announced } + value % 4, -1, largestBuiltBlock));
        default:
            return std::min (value, largestBuiltBlock); // anything up to what is built, negative too
    }
}

// Builds one block and hands it over, whether or not the instance is active or processing. The
// reading order here is the input's layout, so moving a read changes what existing inputs mean.
void process (HostCalls& calls, Instance& instance, const Vst::ProcessSetup& setup)
{
    // Each bus keeps pointers into channels made earlier: room for every one up front.
    Block block;
    block.channels.reserve (2 * maximumBuses * maximumChannels);
    block.pointers.reserve (2 * maximumBuses);

    Vst::ProcessData data;
    data.numSamples = blockLength (calls, setup.maxSamplesPerBlock);
    const auto size = calls.byte();
    // Bytes 0 and 1 select the two standard sizes, 2 the size last accepted by the plug-in, and 3
    // to 255 read an arbitrary value from the input.
    data.symbolicSampleSize = size == 0 ? Vst::kSample32 : size == 1 ? Vst::kSample64
                                                                     : (size == 2 ? setup.symbolicSampleSize : calls.read<int32>());
    data.processMode = calls.byte() < 200 ? setup.processMode : calls.read<int32>();

    // A negative count stays in the data the plug-in sees; only the buffers are sized as if it
    // were zero.
    const auto samples = std::max (data.numSamples, 0);
    fillBuses (calls, block, block.inputs, samples);
    fillBuses (calls, block, block.outputs, samples);
    data.numInputs = static_cast<int32> (block.inputs.size());
    data.numOutputs = static_cast<int32> (block.outputs.size());
    data.inputs = block.inputs.empty() ? nullptr : block.inputs.data();
    data.outputs = block.outputs.empty() ? nullptr : block.outputs.data();

    // Each bit adds one optional part: 1 input changes, 2 output changes, 4 input events, 8 output
    // events, 16 the transport. A part left out stays null, as the ProcessData constructor set it,
    // and the plug-in has to accept that.
    const auto parts = calls.byte();

    if ((parts & 1) != 0)
    {
        fillParameterChanges (calls, block.inputChanges);
        data.inputParameterChanges = &block.inputChanges;
    }

    if ((parts & 2) != 0)
        data.outputParameterChanges = &block.outputChanges;

    if ((parts & 4) != 0)
    {
        fillEvents (calls, block.inputEvents);
        data.inputEvents = &block.inputEvents;
    }

    if ((parts & 8) != 0)
        data.outputEvents = &block.outputEvents;

    if ((parts & 16) != 0)
    {
        // The context struct holds only values and no pointers, so it can be taken from the input
        // unaltered.
        block.context = calls.read<Vst::ProcessContext>();
        data.processContext = &block.context;
    }

    if (std::getenv ("ORBIVEX_FUZZ_TRACE") != nullptr)
        std::fprintf (stderr, "  process: %d samples, size %d, %d in and %d out buses, parts %d\n", data.numSamples, data.symbolicSampleSize, data.numInputs, data.numOutputs, parts);

    instance.processor->process (data);
}

// The id and value are read before the choice, even for queries that use neither, which gives the
// queries a common start in the input.
void controllerQueries (HostCalls& calls, Instance& instance)
{
    auto* controller = instance.controller;
    const auto id = parameterId (calls);
    const auto value = calls.read<double>();

    switch (calls.byte() % 7)
    {
        case 0:
        {
            Vst::String128 text {};
            controller->getParamStringByValue (id, value, text);
            break;
        }
        case 1:
        {
            auto text = textOf (calls);
            Vst::ParamValue result = 0;
            // The string's buffer ends in a zero, as the call expects, and is writable because the
            // interface takes a non-const pointer.
            controller->getParamValueByString (id, reinterpret_cast<Vst::TChar*> (text.data()), result);
            break;
        }
        case 2:
            controller->normalizedParamToPlain (id, value);
            break;
        case 3:
            controller->plainParamToNormalized (id, value);
            break;
        case 4:
            controller->getParamNormalized (id);
            break;
        case 5:
        {
            Vst::ParameterInfo info {};
            controller->getParameterInfo (calls.read<int32>(), info);
            break;
        }
        default:
        {
            // The query adds a reference, so it is released at the end of this branch; the
            // controller itself stays owned by the instance.
            if (auto* units = queried<Vst::IUnitInfo> (controller))
            {
                const auto index = calls.read<int32>();
                Vst::UnitInfo unit {};
                Vst::ProgramListInfo list {};
                Vst::String128 name {};
                units->getUnitInfo (index, unit);
                units->getProgramListInfo (index, list);
                units->getProgramName (calls.read<int32>(), index, name);
                units->release();
            }
            break;
        }
    }
}

void componentQueries (HostCalls& calls, Instance& instance)
{
    // The remainder of a signed value runs from -2 to 2, so besides the valid 0 and 1 the plug-in
    // also meets types and directions that do not exist.
    const auto type = static_cast<Vst::MediaType> (calls.read<int32>() % 3);
    const auto direction = static_cast<Vst::BusDirection> (calls.read<int32>() % 3);
    // One field with several uses: a bus index in some queries, a sample size or an input/output
    // mode in others. It is not limited to valid values.
    const auto index = calls.read<int32>();

    switch (calls.byte() % 6)
    {
        case 0:
        {
            Vst::BusInfo info {};
            instance.component->getBusInfo (type, direction, index, info);
            instance.component->getBusCount (type, direction);
            break;
        }
        case 1:
        {
            Vst::SpeakerArrangement arrangement = 0;
            instance.processor->getBusArrangement (direction, index, arrangement);
            break;
        }
        case 2:
            instance.processor->canProcessSampleSize (index);
            break;
        case 3:
            instance.processor->getLatencySamples();
            instance.processor->getTailSamples();
            break;
        case 4:
        {
            Vst::RoutingInfo in {}, out {};
            in.mediaType = type;
            in.busIndex = index;
            instance.component->getRoutingInfo (in, out);
            break;
        }
        default:
            instance.component->setIoMode (index);
            break;
    }
}

void run (HostCalls& calls, Instance& instance)
{
    // Stands in until the plug-in accepts a setup from the input. It is never sent to the plug-in,
    // so a block may be processed before any setupProcessing call.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 1024, 44100.0 };

    // ORBIVEX_FUZZ_TRACE=1 names each call as it is made, to turn a finding into a test.
    static const bool tracing = std::getenv ("ORBIVEX_FUZZ_TRACE") != nullptr;

    // The cap of 64 calls bounds the time one input can take, since some calls use only a few
    // bytes of it.
    for (int call = 0; call < 64 && ! calls.isEmpty(); ++call)
    {
        const auto operation = calls.byte() % 13;

        if (tracing)
            std::fprintf (stderr, "call %d: operation %d\n", call, operation);

        switch (operation)
        {
            case 0:
            {
                // Braces evaluate their entries from left to right, unlike function arguments, so
                // these four reads follow the input's order: mode, sample size, largest block,
                // rate.
                Vst::ProcessSetup next { calls.read<int32>(), calls.read<int32>(), calls.read<int32>(), calls.read<double>() };

                if (tracing)
                    std::fprintf (stderr, "  setupProcessing: mode %d, size %d, largest block %d, rate %g\n", next.processMode, next.symbolicSampleSize, next.maxSamplesPerBlock, next.sampleRate);

                // Only an accepted setup becomes the reference for later blocks; after a refusal,
                // block lengths and modes still follow the last one the plug-in agreed to.
                if (instance.processor->setupProcessing (next) == kResultOk)
                    setup = next;
                break;
            }
            case 1:
                // The order of a regular host is not enforced: an input can activate twice, start
                // processing while inactive, or deactivate in the middle of processing.
                instance.active = calls.flag();
                instance.component->setActive (instance.active);
                break;
            case 2:
                instance.processing = calls.flag();
                instance.processor->setProcessing (instance.processing);
                break;
            case 3:
            {
                const auto type = calls.read<int32>();
                const auto direction = calls.read<int32>();
                const auto index = calls.read<int32>();
                instance.component->activateBus (type, direction, index, calls.flag());
                break;
            }
            case 4:
            {
                // Up to three arrangements each way. Both counts are read before the arrangements,
                // and with a count of zero the array pointer passed on may be null.
                std::vector<Vst::SpeakerArrangement> ins (calls.byte() % (maximumBuses + 1)), outs (calls.byte() % (maximumBuses + 1));
                for (auto& arrangement : ins)
                    arrangement = calls.read<uint64>();
                for (auto& arrangement : outs)
                    arrangement = calls.read<uint64>();
                const auto result = instance.processor->setBusArrangements (ins.data(), static_cast<int32> (ins.size()), outs.data(), static_cast<int32> (outs.size()));

                if (tracing)
                    std::fprintf (stderr, "  setBusArrangements: %zu in (first %llx), %zu out (first %llx): %d\n", ins.size(), ins.empty() ? 0ull : static_cast<unsigned long long> (ins[0]), outs.size(), outs.empty() ? 0ull : static_cast<unsigned long long> (outs[0]), result);
                break;
            }
            case 5:
                process (calls, instance, setup);
                break;
            case 6:
            {
                // The stream lives on the stack for this one call, so the plug-in must have read
                // what it needs by the time setState returns.
                auto stream = stateStream (calls);
                instance.component->setState (&stream);
                break;
            }
            case 7:
            {
                FuzzStream stream;
                instance.component->getState (&stream);
                break;
            }
            case 8:
            {
                auto stream = stateStream (calls);
                instance.controller->setComponentState (&stream);
                break;
            }
            case 9:
            {
                auto stream = stateStream (calls);
                instance.controller->setState (&stream);
                // Saving straight after loading makes the controller write out whatever state the
                // stream left it in. The bytes are not compared.
                FuzzStream saved;
                instance.controller->getState (&saved);
                break;
            }
            case 10:
            {
                const auto id = parameterId (calls);
                instance.controller->setParamNormalized (id, calls.read<double>());
                break;
            }
            case 11:
                controllerQueries (calls, instance);
                break;
            default:
                componentQueries (calls, instance);
                break;
        }
    }
}

// The environment variable overrides the path compiled in through the macro of the same name, so
// another bundle can be tried without rebuilding.
std::string bundlePath()
{
    if (const auto* path = std::getenv ("ORBIVEX_FUZZ_BUNDLE"))
        return path;

    return ORBIVEX_FUZZ_BUNDLE;
}

// Used where the harness itself cannot go on; aborting makes libFuzzer stop the run instead of
// continuing without a working module.
[[noreturn]] void fail (const std::string& what)
{
    std::fprintf (stderr, "OrbivexVst3Fuzzer: %s\n", what.c_str());
    std::abort();
}

// The first instance stays for the whole run: it keeps the framework's message thread and
// singletons alive between inputs, as a host keeps them between plug-ins.
Instance resident;

// The steps depend on each other: the module entry runs before the factory is fetched, the class
// ids are needed to create the resident instance, and that instance supplies the parameter ids and
// the trailer used by the inputs.
void loadModule()
{
    const auto library = bundlePath() + "/Contents/x86_64-linux/Orbivex.so";
    // RTLD_NOW resolves all functions at once, so an unresolved symbol fails here and not in the
    // middle of an input. The handle is not closed, as the code must stay mapped for the whole
    // run.
    auto* handle = dlopen (library.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
        fail ("cannot load " + library + ": " + dlerror());

    using ModuleEntry = bool (*) (void*);
    using GetFactory = IPluginFactory* (*) ();

    if (auto* entry = reinterpret_cast<ModuleEntry> (dlsym (handle, "ModuleEntry")); entry == nullptr || ! entry (handle))
        fail ("ModuleEntry failed");

    auto* getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory"));
    module.factory = getFactory != nullptr ? getFactory() : nullptr;

    if (module.factory == nullptr)
        fail ("no factory");

    bool haveComponent = false, haveController = false;

    for (int32 i = 0; i < module.factory->countClasses(); ++i)
    {
        PClassInfo info {};
        module.factory->getClassInfo (i, &info);

        // The comma expression copies the class id and then yields true. If the factory lists
        // several classes of one category, the last one is kept.
        if (std::strcmp (info.category, kVstAudioEffectClass) == 0)
            haveComponent = (std::memcpy (module.componentClass, info.cid, sizeof (TUID)), true);
        else if (std::strcmp (info.category, kVstComponentControllerClass) == 0)
            haveController = (std::memcpy (module.controllerClass, info.cid, sizeof (TUID)), true);
    }

    if (! haveComponent || ! haveController || ! create (resident))
        fail ("no component and controller");

    for (int32 i = 0; i < resident.controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};

        if (resident.controller->getParameterInfo (i, info) == kResultOk)
            module.parameterIds.push_back (info.id);
    }

    // The trailer a real save carries after the plug-in's block ("VC2!", its length, the text
    // and its zero).
    FuzzStream saved;
    resident.component->getState (&saved);
    const auto& bytes = saved.getBytes();

    // Eight bytes are the tag and the length field; with fewer, the length could not be read
    // below.
    if (bytes.size() < 8)
        fail ("no saved state");

    uint32_t length = 0;
    std::memcpy (&length, bytes.data() + 4, sizeof (length));
    // The block takes 4 bytes of tag, 4 of length, the text and 1 zero, so a text of 100 bytes
    // ends the block at offset 109. The minimum keeps the offset within the save, leaving an empty
    // trailer if nothing follows.
    const auto blockEnd = std::min<size_t> (bytes.size(), 9 + static_cast<size_t> (length));
    module.stateTrailer.assign (bytes.begin() + static_cast<std::ptrdiff_t> (blockEnd), bytes.end());
}
}

// libFuzzer calls this once before the first input, so the cost of loading is paid once and later
// calls can rely on the module being filled in.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    loadModule();
    return 0;
}

// A new pair per input keeps one input's parameters and state from carrying over in the instance.
// Return codes from the plug-in are not judged in run(); a finding shows as a crash, a hang or a
// sanitizer report.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    HostCalls calls (data, size);
    Instance instance;

    if (! create (instance))
        fail ("no instance");

    run (calls, instance);
    destroy (instance);
    return 0;
}
