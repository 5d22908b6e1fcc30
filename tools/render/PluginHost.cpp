// The host side of VST 2.4: loading, creating, calling and destroying a plug-in.
#include "tools/render/PluginHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace vortan::render {

namespace {

using vst::AEffect;
using vst::int32;
using vst::intptr;

constexpr const char* kEntryPointName = "VSTPluginMain";

// The instance being created: its callbacks arrive before the host knows its AEffect.
thread_local PluginHost* tCreating = nullptr;

// Live hosts by instance. Looked up rather than read from AEffect::user, which
// a misbehaving plug-in may overwrite; plug-in threads may call back too.
std::mutex gHostsMutex;
std::vector<std::pair<const AEffect*, const PluginHost*>> gHosts;

void registerHost(const AEffect* effect, const PluginHost* host) {
    std::lock_guard lock(gHostsMutex);
    gHosts.emplace_back(effect, host);
}

void unregisterHost(const AEffect* effect) {
    std::lock_guard lock(gHostsMutex);
    std::erase_if(gHosts, [effect](const auto& entry) { return entry.first == effect; });
}

// What this host offers the plug-in when asked.
constexpr const char* kHostFeatures[] = {"sendVstEvents", "sendVstMidiEvent", "startStopProcess"};

}  // namespace

intptr hostCanDo(const char* feature) {
    if (feature == nullptr) return 0;
    for (const char* offered : kHostFeatures) {
        if (std::strcmp(feature, offered) == 0) return 1;
    }
    return 0;
}

PluginHost::PluginHost(const std::string& path, int sampleRate, int blockSize) : rate_(sampleRate), block_(blockSize) {
    // A name without a slash would make dlopen search the library path instead of opening this file.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    library_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        const char* why = dlerror();
        throw PluginLoadError("cannot load " + path + ": " + (why ? why : "unknown error"));
    }
    auto entry = reinterpret_cast<EntryPoint>(dlsym(library_, kEntryPointName));
    if (entry == nullptr) {
        dlclose(library_);
        library_ = nullptr;
        throw PluginLoadError(path + " is not a VST 2.4 plug-in: it has no " + kEntryPointName + " entry point");
    }
    try {
        create(entry, path);
    } catch (const PluginLoadError&) {
        // After a wrong magic number the library may still run code (threads it
        // started), so only a plug-in that created nothing is unloaded.
        if (library_ != nullptr) dlclose(library_);
        throw;
    }
}

PluginHost::PluginHost(EntryPoint entry, const std::string& name, int sampleRate, int blockSize)
    : rate_(sampleRate), block_(blockSize) {
    create(entry, name);
}

void PluginHost::create(EntryPoint entry, const std::string& name) {
    tCreating = this;
    AEffect* created = entry(&PluginHost::hostCallback);
    tCreating = nullptr;
    if (created == nullptr) throw PluginLoadError(name + ": the plug-in refused to create an instance");
    if (created->magic != vst::kEffectMagic) {
        library_ = nullptr;  // deliberately left loaded, see above
        throw PluginLoadError(name + ": the instance does not carry the VST magic number");
    }
    instance_ = created;
    registerHost(instance_, this);
    dispatch(vst::effOpen);
    setSampleRate(rate_);
    setBlockSize(block_);
}

PluginHost::~PluginHost() {
    if (instance_ != nullptr) {
        if (resumed_) suspend();
        dispatch(vst::effClose);  // the plug-in destroys the instance
        unregisterHost(instance_);
        instance_ = nullptr;
    }
    if (library_ != nullptr) dlclose(library_);
}

intptr PluginHost::dispatch(int32 opcode, int32 index, intptr value, void* ptr, float opt) {
    if (instance_->dispatcher == nullptr) return 0;
    return instance_->dispatcher(instance_, opcode, index, value, ptr, opt);
}

PluginHost::TextAnswer PluginHost::text(int32 opcode, int32 index, intptr value) {
    std::vector<char> buffer(kTextBufferSize, '\0');
    TextAnswer result;
    result.result = dispatch(opcode, index, value, buffer.data());
    buffer.back() = '\0';  // a plug-in that filled the whole buffer still yields a terminated text
    result.text = buffer.data();
    return result;
}

intptr PluginHost::canDo(const char* feature) {
    // The plug-in only reads the text, but the interface passes it as void*.
    return dispatch(vst::effCanDo, 0, 0, const_cast<char*>(feature));
}

void PluginHost::setSampleRate(int sampleRate) {
    rate_.store(sampleRate, std::memory_order_relaxed);
    dispatch(vst::effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
}

void PluginHost::setBlockSize(int blockSize) {
    block_.store(blockSize, std::memory_order_relaxed);
    dispatch(vst::effSetBlockSize, 0, blockSize);
}

void PluginHost::resume() {
    dispatch(vst::effMainsChanged, 0, 1);
    dispatch(vst::effStartProcess);
    resumed_ = true;
}

void PluginHost::suspend() {
    dispatch(vst::effStopProcess);
    dispatch(vst::effMainsChanged, 0, 0);
    resumed_ = false;
}

bool PluginHost::canProcess() const {
    const bool replacing = (instance_->flags & vst::effFlagsCanReplacing) && instance_->processReplacing != nullptr;
    return replacing || instance_->process != nullptr;
}

void PluginHost::process(float** inputs, float** outputs, int frames) {
    if ((instance_->flags & vst::effFlagsCanReplacing) && instance_->processReplacing != nullptr) {
        instance_->processReplacing(instance_, inputs, outputs, frames);
        return;
    }
    for (int32 channel = 0; channel < instance_->numOutputs; ++channel) {
        std::fill(outputs[channel], outputs[channel] + frames, 0.0f);
    }
    instance_->process(instance_, inputs, outputs, frames);
}

intptr PluginHost::answer(int32 opcode, void* ptr) const {
    switch (opcode) {
        case vst::audioMasterVersion: return vst::kVstVersion;
        case vst::audioMasterGetSampleRate: return sampleRate();
        case vst::audioMasterGetBlockSize: return blockSize();
        case vst::audioMasterCanDo: return hostCanDo(static_cast<const char*>(ptr));
        default: return 0;
    }
}

intptr PluginHost::hostCallback(AEffect* effect, int32 opcode, int32 /*index*/, intptr /*value*/, void* ptr,
                                float /*opt*/) {
    if (effect != nullptr) {
        std::lock_guard lock(gHostsMutex);
        for (const auto& [known, host] : gHosts) {
            if (known == effect) return host->answer(opcode, ptr);
        }
    }
    if (tCreating != nullptr) return tCreating->answer(opcode, ptr);
    // A call we cannot attribute: still tell the plug-in which interface version it talks to.
    return opcode == vst::audioMasterVersion ? vst::kVstVersion : 0;
}

}  // namespace vortan::render
