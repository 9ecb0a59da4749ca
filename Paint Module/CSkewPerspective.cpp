/*
 * Copies and streams the two turn angles, leaving the aspect-ratio fitting to CCommonInterface. A
 * clone's reference size stays 0 until applySkewPerspective sets it.
 */
#include "CSkewPerspective.h"

#include "CCommonInterface.h"
#include "FOLArchiver.h"

void CSkewPerspective::persistRatio(const FOLSize& source, FOLSize& dest, FOLPoint& remainder)
{
    CCommonInterface::PersistRatio(source, dest, remainder);
}

std::unique_ptr<CSkewPerspective> CSkewPerspective::clone() const
{
    auto copy = std::make_unique<CSkewPerspective>();
    copy->m_iDeltaX = m_iDeltaX;
    copy->m_iDeltaY = m_iDeltaY;
    return copy;
}

void CSkewPerspective::encodeWithCoder(FOLArchiveWriter& coder) const
{
    coder.encodeInt32(m_iDeltaX);
    coder.encodeInt32(m_iDeltaY);
}

bool CSkewPerspective::initWithCoder(FOLArchiveReader& coder)
{
    CSkewPerspective read;  // the reference size is taken at every render
    // Both reads must succeed before the assignment, so a failure keeps the old angles.
    if (!coder.decodeInt32(read.m_iDeltaX) || !coder.decodeInt32(read.m_iDeltaY))
        return false;
    *this = read;
    return true;
}
