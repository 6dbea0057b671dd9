// Value conversion to engineering units.
#include "model/ValueConversion.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "libs/thermo/ThermoConversion.h"
#include "model/ChannelTypeSource.h"

std::int32_t g_nADBase = 20000;
std::int32_t g_nRefChanOffset = -1;
bool g_bGNDInputMode = false;
float g_fChannelOffset[MAX_CHANNEL_COUNT];
std::int32_t g_nStrainChanCount = 0;

namespace {

constexpr double STRAIN_LIMIT = 1e-15;
constexpr double SPEED_OFFSET = 32765.0;

// Single values are read in place; the 16 values are copied as a whole since
// the packed block gives no aligned pointer to them.
float ReadValue(const CaseSampleBlock& block, int index) {
    return block.fValues[index];
}

void CopyValuesOut(const CaseSampleBlock& block, float* values) {
    std::memcpy(values, reinterpret_cast<const char*>(&block) + offsetof(CaseSampleBlock, fValues),
                CHANNELS_PER_MODULE * sizeof(float));
}

void CopyValuesIn(CaseSampleBlock& block, const float* values) {
    std::memcpy(reinterpret_cast<char*>(&block) + offsetof(CaseSampleBlock, fValues), values,
                CHANNELS_PER_MODULE * sizeof(float));
}

// Nominal resistance handed to PtVoltageToTemperature: sensor type 0 gives 100, type 1 gives 10,
// and any other type gives 1000.
float PtNominalResistance(int sensorType) {
    switch (sensorType) {
    case 0:
        return 100.0f;
    case 1:
        return 10.0f;
    default:
        return 1000.0f;
    }
}

// Cold-junction compensation: the junction temperature is turned into its own voltage, the
// measured millivolts are added to it, and that sum is turned back into a temperature. The
// arithmetic is done in float.
double ThermocoupleTemperature(int sensorType, double coldJunction, double millivolts) {
    const float coldVoltage = ThermoTemperatureToVoltage(sensorType, static_cast<float>(coldJunction));
    return ThermoVoltageToTemperature(sensorType, static_cast<float>(coldVoltage + millivolts));
}

// The divisor a strain channel's record keeps: the float its parameters give.
float StoredStrainDivisor(double strainScale, std::int32_t bridgeVoltage) {
    // Worked in float so that GetScaleDivisor can compare it exactly with the stored
    // fScaleDivisor. For example, a scale of 0.5 and a bridge voltage of 2 give 0.5.
    return static_cast<float>(strainScale) * static_cast<float>(bridgeVoltage) / 2.0f;
}

// Reading divided into measured units, or false when the divisor is zero.
bool ScaledReading(int channel, double reading, double& x) {
    // Second-stage scaling: reading / divisor * 0.001. For example, a reading of 3000 with divisor
    // 2 gives 1.5.
    const double divisor = GetScaleDivisor(channel);
    if (divisor == 0.0) {
        return false;
    }
    x = reading / divisor * 0.001;
    return true;
}

// Position of each unit in the descriptor's module list, -1 when absent.
void BuildUnitIndex(const SampleBlockDescriptor& desc, int (&moduleOfUnit)[MAX_CHANNEL_CASE_COUNT]) {
    // Each entry is first set to -1. Units outside the table are skipped, and when two modules
    // name the same unit, the first one keeps its entry.
    for (int& m : moduleOfUnit) {
        m = -1;
    }
    for (int m = 0; m < desc.nModuleCount; ++m) {
        const int unit = desc.nUnit[m];
        if (unit >= 0 && unit < MAX_CHANNEL_CASE_COUNT && moduleOfUnit[unit] < 0) {
            moduleOfUnit[unit] = m;
        }
    }
}

int ModuleCount(const SampleBlockDescriptor& desc) {
    // Clamps the count to 0..MAX_CASE_COUNT, so a negative count visits no module and an oversized
    // count cannot run past nUnit.
    return desc.nModuleCount < 0 ? 0
                                 : (desc.nModuleCount > MAX_CASE_COUNT ? MAX_CASE_COUNT : desc.nModuleCount);
}

// Calls f(module, channel, id) for the 16 channels of every module of the
// descriptor whose unit can carry channel ids.
template <typename F> void ForDescriptorChannels(const SampleBlockDescriptor& desc, F f) {
    // Channel id is unit * CHANNELS_PER_MODULE + c. For example, unit 3, channel 5 gives id 53.
    const int modules = ModuleCount(desc);
    for (int m = 0; m < modules; ++m) {
        const int unit = desc.nUnit[m];
        if (unit < 0 || unit >= MAX_CHANNEL_CASE_COUNT) {
            continue;
        }
        for (int c = 0; c < CHANNELS_PER_MODULE; ++c) {
            f(m, c, unit * CHANNELS_PER_MODULE + c);
        }
    }
}

// The compensated value of strain channel i whose compensation channel q
// reads vq in the same sample.
float CompensatedValue(int i, float v, int q, float vq) {
    // Each reading is put into measured units, and the compensation reading is also weighted by
    // the ratio of the two full scales. The difference is then put back into stored units. For
    // example, v 2000, vq 1000, both divisors 1 and equal full scales give 2 - 1 = 1, which is
    // stored as 1000. A zero divisor or a zero full scale yields kNoValue.
    const ChannelParamRecord& pi = g_ChannelParams[i];
    const ChannelParamRecord& pq = g_ChannelParams[q];
    const float fsi = g_ChannelState[i].fFullScale;
    if (pi.fScaleDivisor == 0.0f || pq.fScaleDivisor == 0.0f || fsi == 0.0f) {
        return kNoValue;
    }
    const double own = v / pi.fScaleDivisor * 0.001;
    const double comp = vq / pq.fScaleDivisor * 0.001 * g_ChannelState[q].fFullScale / fsi;
    return static_cast<float>((own - comp) * pi.fScaleDivisor * 1000.0);
}

// Only a present strain channel with a compensation channel other than -1 counts. Validity of that
// channel is checked later, by ApplyCompensationChannels.
bool IsCompensatedStrainChannel(int id) {
    const ChannelStateRecord& s = g_ChannelState[id];
    return s.bPresent != 0 && g_ChannelParams[id].nMeasureType == MEASURE_STRAIN && s.nCompChannel != -1;
}

// Accepts only modules in which every channel uses the default branch of ConvertModuleSamples with
// a balanced zero. Thermocouple, RTD, speed and pass-through channels take other branches, so any
// of them refuses the plan. On false, the stage may already be partly filled.
bool PlanPlainModule(int unit, ModuleLinearStage& stage) {
    if (unit < 0 || unit >= MAX_CHANNEL_CASE_COUNT) {
        return false;
    }
    for (int c = 0; c < CHANNELS_PER_MODULE; ++c) {
        const int id = unit * CHANNELS_PER_MODULE + c;
        const ChannelParamRecord& p = g_ChannelParams[id];
        switch (p.nMeasureType) {
        case MEASURE_THERMOCOUPLE:
        case MEASURE_RTD:
        case MEASURE_SPEED:
        case MEASURE_PASS_THROUGH:
            return false;
        default:
            if (p.nZero == ZERO_NOT_BALANCED) {
                return false;
            }
            break;
        }
        // Per channel, the stage copies the same zero, scale and offset that the default branch of
        // ConvertModuleSamples subtracts and multiplies.
        stage.zero[c] = static_cast<float>(p.nZero);
        stage.scale[c] = g_ChannelState[id].fScale;
        stage.offset[c] = g_fChannelOffset[id];
    }
    return true;
}

// The very operations of ConvertModuleSamples for such a module, written
// without a branch so that several channels convert at a time.
void ConvertPlainModule(const ModuleLinearStage& stage, CaseSampleBlock* blocks, int samples) {
    float values[CHANNELS_PER_MODULE];
    for (int j = 0; j < samples; ++j) {
        // Each sample block is copied out, converted and copied back, because the packed block
        // gives no aligned float pointer.
        CopyValuesOut(blocks[j], values);
        for (int c = 0; c < CHANNELS_PER_MODULE; ++c) {
            values[c] = stage.Apply(c, values[c]);
        }
        CopyValuesIn(blocks[j], values);
    }
}

} // namespace

// Returns 0 for an invalid id and 1 otherwise. fScale is fullScale * coefficient * 1000 / ADBASE.
// For example, full scale 10, coefficient 1 and ADBASE 20000 give 0.5.
int UpdateChannelScale(int channel) {
    if (!IsValidChannelId(channel)) {
        return 0;
    }
    ChannelParamRecord& p = g_ChannelParams[channel];
    ChannelStateRecord& s = g_ChannelState[channel];
    // A zero ADBASE cannot scale anything: such channels read 0.
    s.fScale =
        g_nADBase != 0 ? s.fFullScale * p.fCoefficient * 1000.0f / static_cast<float>(g_nADBase) : 0.0f;
    // The divisor used by the second stage is set here. A strain channel uses its computed scale
    // times half the bridge voltage, stored in float. Bridge-sensor, voltage and resistance
    // channels reuse fSensitivity. Every other type uses 1.
    switch (p.nMeasureType) {
    case MEASURE_STRAIN: {
        const double scale =
            CalcStrainScale(p.nDisplayType, p.nBridgeType, p.fGaugeFactor, p.fGaugeResistance,
                            p.fLeadResistance, p.fPoissonRatio, p.fCoefficient, p.fElasticModulus);
        // For strain channels, fSensitivity is overwritten with the computed scale, so any earlier
        // value there is replaced.
        p.fSensitivity = static_cast<float>(scale);
        p.fScaleDivisor = StoredStrainDivisor(scale, p.nBridgeVoltage);
        break;
    }
    case MEASURE_BRIDGE_SENSOR:
    case MEASURE_VOLTAGE:
    case MEASURE_RESISTANCE:
        p.fScaleDivisor = p.fSensitivity;
        break;
    default:
        p.fScaleDivisor = 1.0f;
        break;
    }
    return 1;
}

double GetScaleDivisor(int channel) {
    const ChannelParamRecord& p = g_ChannelParams[channel];
    // A non-strain channel, or a zero divisor, is returned as stored. A zero divisor therefore
    // still signals "no value" to its callers.
    if (p.nMeasureType != MEASURE_STRAIN || p.fScaleDivisor == 0.0f) {
        return p.fScaleDivisor;
    }
    const double scale =
        CalcStrainScale(p.nDisplayType, p.nBridgeType, p.fGaugeFactor, p.fGaugeResistance, p.fLeadResistance,
                        p.fPoissonRatio, p.fCoefficient, p.fElasticModulus);
    // A record set otherwise than from these parameters keeps its own divisor.
    if (StoredStrainDivisor(scale, p.nBridgeVoltage) != p.fScaleDivisor) {
        return p.fScaleDivisor;
    }
    // The same product as StoredStrainDivisor, but in double. For example, scale 0.5 and voltage 2
    // give exactly 0.5.
    return scale * p.nBridgeVoltage / 2.0;
}

double CalcStrainFactor(int displayType, int bridgeType, float gaugeFactor, float gaugeResistance,
                        float leadResistance, float poissonRatio) {
    // A gauge resistance below 1e-18 falls back to 120, and a gauge factor below 1e-8 falls back
    // to 2. Base is (lead / R + 1) * 2 / K, so lead 0, R 120 and K 2 give 1.
    const double resistance = gaugeResistance < 1e-18f ? 120.0 : gaugeResistance;
    const double factor = gaugeFactor < 1e-8f ? 2.0 : gaugeFactor;
    const double base = (leadResistance / resistance + 1.0) * (2.0 / factor);
    // Bridge type 3 divides by (1 + Poisson ratio), 4 halves the base, 5 does both, and 6 quarters
    // it. Any other type keeps the base; for example, type 4 turns base 1 into 0.5.
    switch (bridgeType) {
    case 3:
        return base / (1.0 + poissonRatio);
    case 4:
        return base * 0.5;
    case 5:
        return base / (1.0 + poissonRatio) * 0.5;
    case 6:
        return base * 0.25;
    default:
        return base;
    }
}

double CalcStrainScale(int displayType, int bridgeType, float gaugeFactor, float gaugeResistance,
                       float leadResistance, float poissonRatio, float coefficient, float elasticModulus) {
    // The factor is taken times 1000. Display type 1 also multiplies it by elasticModulus * 0.001,
    // and the scale is the reciprocal. For example, factor 1 gives scale 0.001; with display type
    // 1 and modulus 200, the denominator is 200 and the scale 0.005.
    const double f = CalcStrainFactor(displayType, bridgeType, gaugeFactor, gaugeResistance, leadResistance,
                                      poissonRatio) *
                     1000.0;
    const double denominator = displayType == 1 ? f * elasticModulus * 0.001 : f;
    // A zero or non-finite scale makes the divisor zero, which reads as no value.
    return denominator != 0.0 && std::isfinite(denominator) ? 1.0 / denominator : 0.0;
}

void ConvertModuleSamples(int unit, float values[CHANNELS_PER_MODULE]) {
    if (unit < 0 || unit >= MAX_CHANNEL_CASE_COUNT) {
        return;
    }
    const int ref = g_nRefChanOffset;
    // The reference reading is taken before the loop converts anything, so every channel subtracts
    // the raw reference value. A g_nRefChanOffset outside 0..15 means nothing is subtracted.
    const float refValue = ref >= 0 && ref < CHANNELS_PER_MODULE ? values[ref] : 0.0f;
    for (int c = 0; c < CHANNELS_PER_MODULE; ++c) {
        const int id = unit * CHANNELS_PER_MODULE + c;
        const ChannelParamRecord& p = g_ChannelParams[id];
        const float scale = g_ChannelState[id].fScale;
        float& v = values[c];
        switch (p.nMeasureType) {
        case MEASURE_THERMOCOUPLE:
        case MEASURE_RTD:
            // The reference channel itself is left raw, so it still holds the value the other
            // channels subtracted.
            if (c != ref) {
                v = (v - refValue - static_cast<float>(p.nZero)) * scale;
            }
            break;
        case MEASURE_SPEED:
            break;
        case MEASURE_PASS_THROUGH:
            // Pass-through channels are zero-corrected and scaled, but their channel offset is not
            // subtracted.
            v = (v - static_cast<float>(p.nZero)) * scale;
            break;
        default:
            // An unbalanced zero replaces the reading with the kUnbalancedValue marker.
            // kFurtherMarkerValue and kNoValue readings pass through unchanged.
            if (p.nZero == ZERO_NOT_BALANCED) {
                v = kUnbalancedValue;
            } else if (v != kFurtherMarkerValue && v != kNoValue) {
                // For example, v 1200, zero 200, scale 0.5 and offset 1 give (1000 * 0.5) - 1 =
                // 499.
                v = (v - static_cast<float>(p.nZero)) * scale - g_fChannelOffset[id];
            }
            break;
        }
    }
}

bool PlanLinearModule(int unit, ModuleLinearStage& stage) {
    if (!PlanPlainModule(unit, stage)) {
        return false;
    }
    // A compensated strain channel has its value replaced later, from another channel, so its
    // module cannot be one linear stage.
    for (int c = 0; c < CHANNELS_PER_MODULE; ++c) {
        if (IsCompensatedStrainChannel(unit * CHANNELS_PER_MODULE + c)) {
            return false;
        }
    }
    return true;
}

bool HasCompensatedStrainChannels(const SampleBlockDescriptor& desc) {
    bool found = false;
    // found stops later calls of IsCompensatedStrainChannel, but the walk still visits every
    // channel of the descriptor.
    ForDescriptorChannels(desc,
                          [&found](int, int, int id) { found = found || IsCompensatedStrainChannel(id); });
    return found;
}

// Must run after the first stage has converted every module, since both readings are then
// zero-corrected and scaled. A channel is skipped when its compensation id is invalid or equal to
// itself, when either zero is unbalanced, or when the compensation channel's unit is not in the
// descriptor.
void ApplyCompensationChannels(const SampleBlockDescriptor& desc, CaseSampleBlock* const* arrays) {
    int moduleOfUnit[MAX_CHANNEL_CASE_COUNT];
    BuildUnitIndex(desc, moduleOfUnit);
    ForDescriptorChannels(desc, [&](int m, int c, int i) {
        const int q = g_ChannelState[i].nCompChannel;
        if (!IsCompensatedStrainChannel(i) || !IsValidChannelId(q) || q == i ||
            g_ChannelParams[i].nZero == ZERO_NOT_BALANCED || g_ChannelParams[q].nZero == ZERO_NOT_BALANCED) {
            return;
        }
        // q / CHANNELS_PER_MODULE is the compensation channel's unit, and q % CHANNELS_PER_MODULE
        // its slot. For example, q 53 is unit 3, slot 5.
        const int mq = moduleOfUnit[q / CHANNELS_PER_MODULE];
        if (mq < 0) {
            return;
        }
        CaseSampleBlock* own = arrays[desc.nArrayIndex[m]];
        const CaseSampleBlock* other = arrays[desc.nArrayIndex[mq]];
        for (int j = 0; j < desc.nSamples; ++j) {
            const float v = ReadValue(own[j], c);
            const float vq = ReadValue(other[j], q % CHANNELS_PER_MODULE);
            // Samples in which either value is a marker or an overflow keep their first-stage
            // value.
            if (IsMarkerValue(v) || IsMarkerValue(vq)) {
                continue;
            }
            own[j].fValues[c] = CompensatedValue(i, v, q, vq);
        }
    });
}

void ConvertSampleBlock(const SampleBlockDescriptor& desc, CaseSampleBlock* const* arrays) {
    const int modules = ModuleCount(desc);
    float values[CHANNELS_PER_MODULE];
    ModuleLinearStage stage;
    for (int m = 0; m < modules; ++m) {
        // Modules are converted one by one. Compensation runs only after the loop, because it
        // reads values from other modules that must already be converted.
        CaseSampleBlock* blocks = arrays[desc.nArrayIndex[m]];
        // For a single sample the plan would cost what it saves.
        if (desc.nSamples > 1 && PlanPlainModule(desc.nUnit[m], stage)) {
            ConvertPlainModule(stage, blocks, desc.nSamples);
            continue;
        }
        // A module refused by the plan, or a single sample, goes through ConvertModuleSamples
        // block by block. A non-positive nSamples converts nothing.
        for (int j = 0; j < desc.nSamples; ++j) {
            CopyValuesOut(blocks[j], values);
            ConvertModuleSamples(desc.nUnit[m], values);
            CopyValuesIn(blocks[j], values);
        }
    }
    if (HasCompensatedStrainChannels(desc)) {
        ApplyCompensationChannels(desc, arrays);
    }
}

void ConvertSampleBlockInPlace(const SampleBlockDescriptor& desc, CaseSampleBlock* const* arrays) {
    const int modules = ModuleCount(desc);
    if (modules == 1) {
        // One array is its own copy: converting it where it lies gives what
        // the copy would, without copying a case link's batch twice.
        ConvertSampleBlock(desc, arrays);
        return;
    }
    // A negative sample count becomes 0, so nothing is copied.
    const std::size_t samples = desc.nSamples > 0 ? static_cast<std::size_t>(desc.nSamples) : 0;
    // Per-thread scratch: after the first block of a run no call allocates.
    thread_local std::vector<CaseSampleBlock> scratch;
    thread_local std::vector<CaseSampleBlock*> pointers;
    // assign resets every scratch block to zero on each call but keeps the capacity. Later calls
    // with the same or a smaller size therefore allocate nothing.
    scratch.assign(modules * samples, CaseSampleBlock{});
    pointers.resize(modules);
    SampleBlockDescriptor local;
    local.nModuleCount = modules;
    local.nSamples = desc.nSamples;
    for (int m = 0; m < modules; ++m) {
        // Module m occupies scratch[m * samples] onward. For example, with 4 samples module 2
        // starts at block 8.
        pointers[m] = scratch.data() + m * samples;
        std::memcpy(pointers[m], arrays[desc.nArrayIndex[m]], samples * sizeof(CaseSampleBlock));
        // The local descriptor maps module m to scratch array m, so ConvertSampleBlock reads only
        // the copies. The copies are written back to the caller's arrays afterwards.
        local.nArrayIndex[m] = m;
        local.nUnit[m] = desc.nUnit[m];
    }
    ConvertSampleBlock(local, pointers.data());
    for (int m = 0; m < modules; ++m) {
        std::memcpy(arrays[desc.nArrayIndex[m]], pointers[m], samples * sizeof(CaseSampleBlock));
    }
}

// Walks the case list, bounded by both g_nCaseCount and MAX_CASE_COUNT, and skips units outside
// the table. Each reading is multiplied by fScale before the second-stage conversion. Always
// returns 1.
int ConvertBlockToValues(CaseSampleBlock* frame) {
    float values[CHANNELS_PER_MODULE];
    for (int s = 0; s < g_nCaseCount && s < MAX_CASE_COUNT; ++s) {
        const int unit = g_CaseList[s];
        if (unit < 0 || unit >= MAX_CHANNEL_CASE_COUNT) {
            continue;
        }
        CopyValuesOut(frame[unit], values);
        for (int c = 0; c < CHANNELS_PER_MODULE; ++c) {
            const int id = unit * CHANNELS_PER_MODULE + c;
            values[c] = static_cast<float>(ConvertRawToValue(id, values[c] * g_ChannelState[id].fScale));
        }
        CopyValuesIn(frame[unit], values);
    }
    return 1;
}

double ApplyLinearCorrection(double value, int channel) {
    const ChannelParamRecord& p = g_ChannelParams[channel];
    // For example, slope 2 and offset 1 turn 5 into 11; RemoveLinearCorrection turns 11 back into
    // 5.
    return p.fCorrectionSlope * value + p.fCorrectionOffset;
}

double RemoveLinearCorrection(double value, int channel) {
    const ChannelParamRecord& p = g_ChannelParams[channel];
    // A zero slope cannot be inverted, so the result is kNoValue.
    if (p.fCorrectionSlope == 0.0f) {
        return kNoValue;
    }
    return (value - p.fCorrectionOffset) / p.fCorrectionSlope;
}

double CalcLeadCompensatedStrain(int channel, float bridgeOutput) {
    const ChannelParamRecord& p = g_ChannelParams[channel];
    // A zero product of gauge factor and gauge resistance yields kNoValue.
    const double gauge = static_cast<double>(p.fGaugeFactor) * p.fGaugeResistance;
    if (gauge == 0.0) {
        return kNoValue;
    }
    const double e = bridgeOutput * 1e-6;
    // The completion resistance is 350 for bridge type 1 and 120 for any other type. The sum is
    // stored in float.
    const double completion = p.nBridgeType == 1 ? 350.0 : 120.0;
    const float sum = static_cast<float>(2.0 * p.fLeadResistance + p.fGaugeResistance + completion);
    const double d = p.nBridgeVoltage * (p.fLeadResistance + completion) + sum * e;
    if (std::fabs(d) < STRAIN_LIMIT) {
        return 0.0;
    }
    // For example, lead 0, R 120, K 2, bridge type 0, bridge voltage 2 and output 1000 give sum
    // 240 and d 240.24. The result is about -999.0, so a reading of -1000, negated by
    // ConvertRawToValue, gives about 999.
    return -e * sum * sum / d / gauge * 1e6;
}

double ConvertRawToValue(int channel, float reading) {
    if (!IsValidChannelId(channel)) {
        return kNoValue;
    }
    const ChannelParamRecord& p = g_ChannelParams[channel];
    const ChannelStateRecord& s = g_ChannelState[channel];
    // Strain on bridge types 0 and 1 takes the lead-compensated formula on the negated reading,
    // not the divisor. Display type 1 then multiplies by modulus * 0.001.
    if (p.nMeasureType == MEASURE_STRAIN && (p.nBridgeType == 0 || p.nBridgeType == 1)) {
        if (static_cast<double>(p.fGaugeFactor) * p.fGaugeResistance == 0.0) {
            return kNoValue;
        }
        double strain = CalcLeadCompensatedStrain(channel, -reading);
        if (p.nDisplayType == 1) {
            strain *= p.fElasticModulus * 0.001;
        }
        return ApplyLinearCorrection(strain, channel);
    }
    // Pass-through on bridge types 0, 1 or 8 returns the reading with no correction applied.
    if (p.nMeasureType == MEASURE_PASS_THROUGH && IsPassThroughBridgeMode(p.nBridgeType)) {
        return reading;
    }
    double x = 0.0;
    if (!ScaledReading(channel, reading, x)) {
        return kNoValue;
    }
    // The linear correction is applied before the type-specific conversion. So for a thermocouple
    // it corrects millivolts, not temperature.
    const double y = ApplyLinearCorrection(x, channel);
    switch (p.nMeasureType) {
    case MEASURE_THERMOCOUPLE:
        return ThermocoupleTemperature(s.nSensorType, s.fColdJunctionTemp, y);
    case MEASURE_RTD:
        return PtVoltageToTemperature(PtNominalResistance(s.nSensorType), static_cast<float>(y));
    case MEASURE_SPEED:
        if (s.fPulsesPerRev == 0.0f || s.fSpeedRatio == 0.0f) {
            return kNoValue;
        }
        // Zero pulses per revolution or a zero ratio yields kNoValue.
        return (y + SPEED_OFFSET) / s.fPulsesPerRev / s.fSpeedRatio;
    default:
        return y;
    }
}

double ConvertThermocoupleWithReference(int channel, float reading, float referenceReading) {
    if (!IsValidChannelId(channel)) {
        return kNoValue;
    }
    const ChannelParamRecord& p = g_ChannelParams[channel];
    const ChannelStateRecord& s = g_ChannelState[channel];
    double x = 0.0;
    if (!ScaledReading(channel, reading, x)) {
        return kNoValue;
    }
    // A non-thermocouple channel gets only scaling and correction here; it gets no type-specific
    // conversion.
    if (p.nMeasureType != MEASURE_THERMOCOUPLE) {
        return ApplyLinearCorrection(x, channel);
    }
    double coldJunction = s.fColdJunctionTemp;
    const int ref = s.nCompChannel;
    // With a valid reference channel, the cold junction comes from that channel's scaled reading
    // through the platinum curve. Otherwise the stored cold-junction temperature is used.
    if (IsValidChannelId(ref)) {
        double resistance = 0.0;
        if (!ScaledReading(ref, referenceReading, resistance)) {
            return kNoValue;
        }
        coldJunction = PtVoltageToTemperature(PtNominalResistance(g_ChannelState[ref].nSensorType),
                                              static_cast<float>(resistance));
    }
    // Unlike ConvertRawToValue, the correction is applied to the temperature, not to the
    // millivolts.
    return ApplyLinearCorrection(ThermocoupleTemperature(s.nSensorType, coldJunction, x), channel);
}

double ConvertBlockChannelValue(int channel, const CaseSampleBlock& block) {
    if (!IsValidChannelId(channel)) {
        return kNoValue;
    }
    // Both the channel and its reference are read from the same block, at id %
    // CHANNELS_PER_MODULE.
    const float reading = ReadValue(block, channel % CHANNELS_PER_MODULE);
    const int ref = g_ChannelState[channel].nCompChannel;
    if (g_ChannelParams[channel].nMeasureType == MEASURE_THERMOCOUPLE && ref != -1) {
        // An invalid reference passes 0. That value is not used, because
        // ConvertThermocoupleWithReference then falls back to the stored cold-junction
        // temperature.
        const float refReading = IsValidChannelId(ref) ? ReadValue(block, ref % CHANNELS_PER_MODULE) : 0.0f;
        return ConvertThermocoupleWithReference(channel, reading, refReading);
    }
    return ConvertRawToValue(channel, reading);
}

float ConvertFullScaleToValue(int channel, float value) {
    if (!IsValidChannelId(channel)) {
        return kNoValue;
    }
    const ChannelParamRecord& p = g_ChannelParams[channel];
    const ChannelStateRecord& s = g_ChannelState[channel];
    switch (p.nMeasureType) {
    case MEASURE_STRAIN:
    case MEASURE_BRIDGE_SENSOR:
    case MEASURE_VOLTAGE:
    case MEASURE_RESISTANCE:
        // Divides by the divisor alone, with neither the 0.001 factor nor the correction that
        // ScaledReading and ApplyLinearCorrection add.
        return p.fScaleDivisor != 0.0f ? static_cast<float>(value / GetScaleDivisor(channel)) : kNoValue;
    case MEASURE_THERMOCOUPLE:
        return static_cast<float>(ThermocoupleTemperature(s.nSensorType, s.fColdJunctionTemp, value));
    case MEASURE_RTD:
        return PtVoltageToTemperature(PtNominalResistance(s.nSensorType), value);
    default:
        return value;
    }
}

double ConvertValueToRaw(int channel, double value) {
    if (!IsValidChannelId(channel)) {
        return kNoValue;
    }
    const ChannelParamRecord& p = g_ChannelParams[channel];
    if (p.nMeasureType == MEASURE_THERMOCOUPLE) {
        return value;
    }
    // For example, divisor 2, slope 1, offset 0 and value 1.5 give 3000. ScaledReading maps 3000
    // back to 1.5.
    return RemoveLinearCorrection(value * GetScaleDivisor(channel) * 1000.0, channel);
}

double GetChannelGainFactor(int channel) {
    if (!IsValidChannelId(channel)) {
        return 1.0;
    }
    const ChannelStateRecord& s = g_ChannelState[channel];
    // Strain and bridge-sensor types multiply bridge gain by gain, and thermocouple and RTD
    // multiply temperature gain by gain. Voltage, resistance and pass-through use gain alone. Any
    // other type, or an invalid id, gives 1.
    switch (g_ChannelParams[channel].nMeasureType) {
    case MEASURE_STRAIN:
    case MEASURE_BRIDGE_SENSOR:
        return static_cast<double>(s.fBridgeGain) * s.fGain;
    case MEASURE_THERMOCOUPLE:
    case MEASURE_RTD:
        return static_cast<double>(s.fTempGain) * s.fGain;
    case MEASURE_VOLTAGE:
    case MEASURE_RESISTANCE:
    case MEASURE_PASS_THROUGH:
        return s.fGain;
    default:
        return 1.0;
    }
}

// Bridge kind 0 gives 4, kind 2 gives 7, and any other kind gives 6.
int GetSensorInputModeIndex(int bridgeKind) {
    switch (bridgeKind) {
    case 0:
        return 4;
    case 2:
        return 7;
    default:
        return 6;
    }
}

int ApplyZeroDeadBand(int n) {
    if (n < -5 || n > 5) {
        return n;
    }
    // Values from -2 to 2 become 0, and 3..5 move two toward zero, so 4 gives 2 and -5 gives -3.
    // Beyond 5 nothing changes, so 5 gives 3 but 6 gives 6.
    if (n >= -2 && n <= 2) {
        return 0;
    }
    return n > 0 ? n - 2 : n + 2;
}

bool IsPassThroughBridgeMode(int bridgeType) {
    return bridgeType == 0 || bridgeType == 1 || bridgeType == 8;
}

bool IsBridgeMode9(int bridgeType) {
    return bridgeType == 9;
}

bool IsChannelAvailable(int) {
    return true;
}

bool IsChannelSubVersion3(int channel) {
    return GetChannelTypeSource().GetChannelSubVersion(channel) == 3;
}

// Mode 1 selects the first text; any other mode selects the second.
const char* GetRelAbsModeText(int mode) {
    return mode == 1 ? "绝对量" : "相对量";
}

bool IsGndInputMode() {
    return g_bGNDInputMode;
}

int CountChannelsOfType(int measureType) {
    int count = 0;
    // Bounded by both g_nChannelCount and MAX_CHANNEL_COUNT. Invalid ids are skipped, and an id
    // listed twice counts twice.
    for (int i = 0; i < g_nChannelCount && i < MAX_CHANNEL_COUNT; ++i) {
        const int id = g_ChannelList[i];
        count += IsValidChannelId(id) && g_ChannelParams[id].nMeasureType == measureType ? 1 : 0;
    }
    return count;
}

const char* GetMeasureTypeName(int measureType) {
    static const char* const names[] = {"应变应力", "桥式传感器", "热电偶测温", "铂电阻测温",
                                        "转速测量", "电压测量",   "电阻测量"};
    // The table is indexed by measurement type number, with MEASURE_RESISTANCE as the last index.
    // Its order must therefore follow the MEASURE_ numbering.
    return measureType >= 0 && measureType <= MEASURE_RESISTANCE ? names[measureType] : "";
}
