#pragma once

class GOColorSpaceResource;
class GOPage;

// What objects that may carry a transparency group dictionary (pages, form
// XObjects) answer for it.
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
    // The page, or null for a form.
    virtual GOPage* GetPage() = 0;
};
