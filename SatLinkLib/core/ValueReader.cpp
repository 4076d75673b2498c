/*
 * Each read returns the receiver's value object and passes it through note, which clears
 * m_complete when that value is unset. The flag only ever goes from true to false, so one unset
 * read makes complete() false for the rest of the reader's life.
 */
#include "core/ValueReader.h"

#include "core/Receiver.h"

const ParameterValue* ValueReader::note(const ParameterValue* v)
{
    if (!v->isSet())
        m_complete = false;
    return v;
}

const ParameterValue* ValueReader::single(ReceiverParameter p)
{
    return note(m_receiver.getParameter(p, PENDING_PARAMETERS));
}

const ParameterValue* ValueReader::singleIfDeclared(ReceiverParameter p)
{
    // A parameter the model does not declare skips note, so reading it never clears the complete
    // flag.
    if (!m_receiver.hasParameter(p))
        return m_receiver.getParameter(p, PENDING_PARAMETERS);
    return single(p);
}

const ParameterValue* ValueReader::entry(ReceiverParameter p, int index)
{
    return note(m_receiver.getIndexedParameter(p, index, PENDING_PARAMETERS));
}

const ParameterValue* ValueReader::entry(ReceiverParameter p, int row, int index)
{
    const ParameterValue* pending = m_receiver.getDblIndexedParameter(p, row, index, PENDING_PARAMETERS);
    // A set pending entry is returned without note. Only the current entry that takes its place
    // can clear the complete flag.
    if (pending->isSet())
        return pending;
    return note(m_receiver.getDblIndexedParameter(p, row, index, CURRENT_PARAMETERS));
}
