// The clone pattern of the framework: a fresh object from a factory, assigned from the source.
#pragma once

#include "snmp/core/pmc_result.h"

// Returns copy assigned from source, or null (copy released) with the factory's or assign's code.
template <class T, class S>
T* pmc_assign_copy(T* copy, const S* source, long* err)
{
    if (!copy)
        return nullptr;  // the factory has set the code
    long rc = copy->assign(source);
    if (rc != PMC_OK) {
        copy->release();
        if (err)
            *err = rc;
        return nullptr;
    }
    if (err)
        *err = PMC_OK;
    return copy;
}
