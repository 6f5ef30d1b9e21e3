/*
 * Wraps another parameter so that out-of-range and NaN values do not reach it through setValue.
 * The wrapped parameter holds the value, and this class bounds what goes in and forwards the
 * questions about text, steps and defaults. When a given value had to be altered, an asynchronous
 * update later reports the one in force to the host. The range handed out does the wrapped range's
 * arithmetic, with NaN replaced by the current value.
 */
#include "plugin/BoundedParameter.h"

#include <cmath>

namespace
{
juce::AudioProcessorParameterWithIDAttributes attributesOf (const juce::RangedAudioParameter& parameter)
{
    return juce::AudioProcessorParameterWithIDAttributes()
        .withLabel (parameter.getLabel())
        .withCategory (parameter.getCategory())
        .withMeta (parameter.isMetaParameter())
        .withAutomatable (parameter.isAutomatable())
        .withInverted (parameter.isOrientationInverted());
}
}

// parameterToWrap must not be null. The base class is initialised before the members, so its ID,
// name and attributes are read before the pointer is moved into wrapped.
BoundedParameter::BoundedParameter (std::unique_ptr<juce::RangedAudioParameter> parameterToWrap, TextReader reader)
    : juce::RangedAudioParameter (juce::ParameterID { parameterToWrap->getParameterID(), parameterToWrap->getVersionHint() },
                                  parameterToWrap->name,
                                  attributesOf (*parameterToWrap))
    , wrapped (std::move (parameterToWrap))
    , textReader (std::move (reader))
{
    // The wrapped range's own arithmetic for every number; a NaN, which the framework converts on to
    // its listeners as it came (a slider attachment would set its slider to it), means the value in
    // force.
    const auto plain = wrapped->getNormalisableRange();

    // Works on a copy of the wrapped range with the caller's limits put in, so its interval, skew
    // and any conversion functions of its own still apply.
    const auto withLimits = [plain] (float start, float end) {
        auto limited = plain;
        limited.start = start;
        limited.end = end;
        return limited;
    };

    // The functions capture this, so neither the range nor a copy of it may be used after the
    // parameter is gone.
    range = juce::NormalisableRange<float> (
        plain.start,
        plain.end,
        [this, withLimits] (float start, float end, float proportion) {
            return std::isnan (proportion) ? wrapped->convertFrom0to1 (getValue()) : withLimits (start, end).convertFrom0to1 (proportion);
        },
        [this, withLimits] (float start, float end, float value) {
            return std::isnan (value) ? getValue() : withLimits (start, end).convertTo0to1 (value);
        },
        [this, withLimits] (float start, float end, float value) {
            return std::isnan (value) ? wrapped->convertFrom0to1 (getValue()) : withLimits (start, end).snapToLegalValue (value);
        });
    // Conversions go through the functions above; these fields are filled in for code that reads
    // them directly.
    range.interval = plain.interval;
    range.skew = plain.skew;
    range.symmetricSkew = plain.symmetricSkew;
}

BoundedParameter::~BoundedParameter()
{
    // Keeps a queued update from calling handleAsyncUpdate on an object being destroyed.
    cancelPendingUpdate();
}

float BoundedParameter::getValue() const { return inner().getValue(); }

void BoundedParameter::setValue (float newValue)
{
    // A value of 1.3 is stored as 1 and -0.2 as 0, and both queue an update. NaN stores nothing
    // but queues one too.
    const auto bounded = boundedOrCurrent (newValue);

    if (! std::isnan (newValue))
        inner().setValue (bounded);

    // The host, the editor's attachments and the parameter state were or will be told the value
    // as given; they learn the one in force once the message thread gets to it.
    if (std::isnan (newValue) || newValue < 0.0f || newValue > 1.0f)
        triggerAsyncUpdate();
}

void BoundedParameter::handleAsyncUpdate()
{
    // The notification calls setValue again, now with a value already in range, so it does not
    // queue another update. The gesture marks it to the host as a complete change.
    beginChangeGesture();
    setValueNotifyingHost (getValue());
    endChangeGesture();
}

float BoundedParameter::getDefaultValue() const { return inner().getDefaultValue(); }

juce::String BoundedParameter::getText (float normalisedValue, int maximumStringLength) const
{
    return inner().getText (boundedOrCurrent (normalisedValue), maximumStringLength);
}

float BoundedParameter::getValueForText (const juce::String& text) const
{
    if (textReader == nullptr)
        return boundedOrCurrent (inner().getValueForText (text));

    // The reader gives a plain value, not a normalised one, so it is converted through the range
    // above, where a NaN becomes the current value. Text it cannot read leaves the value as it is.
    if (const auto value = textReader (text))
        return convertTo0to1 (*value);

    return getValue();
}

int BoundedParameter::getNumSteps() const { return inner().getNumSteps(); }
bool BoundedParameter::isDiscrete() const { return inner().isDiscrete(); }
bool BoundedParameter::isBoolean() const { return inner().isBoolean(); }

const juce::NormalisableRange<float>& BoundedParameter::getNormalisableRange() const { return range; }

float BoundedParameter::boundedOrCurrent (float normalisedValue) const
{
    // NaN is tested first because it fails both of jlimit's comparisons and would come out
    // unchanged.
    return std::isnan (normalisedValue) ? getValue() : juce::jlimit (0.0f, 1.0f, normalisedValue);
}
