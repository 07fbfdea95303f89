#pragma once

class GOColorSpaceResource;
class GOForm;
class GOPage;

// What objects that may carry a transparency group dictionary (pages, form
// XObjects and their placements) answer for it.
class GOTransparencyGroup {
public:
    virtual ~GOTransparencyGroup();

    virtual bool IsTransparencyGroup() const = 0;
    virtual void RemoveTransparencyGroup() = 0;
    virtual void MakeTransparencyGroup() = 0;
    virtual GOColorSpaceResource* GetGroupColorSpace() = 0;
    virtual void SetGroupColorSpace(GOColorSpaceResource* space) = 0;
    virtual bool IsKnockoutGroup() const = 0;
    virtual void SetKnockoutGroup(bool knockout) = 0;
    virtual bool IsIsolatedGroup() const = 0;
    virtual void SetIsolatedGroup(bool isolated) = 0;
    // The page, or null for every other kind.
    virtual GOPage* GetPage() = 0;
    // The placed form, or null for every other kind.
    virtual GOForm* GetForm() = 0;
};
