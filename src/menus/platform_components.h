/*
 * The base class makes the decision in OnEnable, and each subclass supplies only the yes or no,
 * read from the record it is handed. The record is fetched anew at each enable, so a change to it
 * while the object is shown has no effect until the next one.
 */
#pragma once
// Components that hide their object, each time they are enabled, by the
// active platform record (quit entries where exiting is not allowed, video
// settings where they cannot be adjusted, ...). A hidden object stays hidden
// until something else shows it.

#include <vector>

#include "engine/core/component.h"
#include "platform/platform_capabilities.h"

class PlatformConditional : public engine::Component {
 public:
  // A subclass that overrides this has to call it, or StaysActive is not consulted.
  void OnEnable() override;

 protected:
  // True keeps the object. The record is a temporary of the caller, so no reference to it may be
  // kept.
  virtual bool StaysActive(const KWB::PlatformSpecificProperties& record) const = 0;
};

// Ignores the record and hides its object on every platform.
class DisableForCert : public PlatformConditional {
 protected:
  bool StaysActive(const KWB::PlatformSpecificProperties&) const override { return false; }
};

class DisableForPlatforms : public PlatformConditional {
 public:
  std::vector<KWB::Platform> platformsToDisableFor;

 protected:
  bool StaysActive(const KWB::PlatformSpecificProperties& record) const override;
};

class EnableForPlatform : public PlatformConditional {
 public:
  // Left at None, the object stays only where the record's platform is None as well.
  KWB::Platform TargetPlatform = KWB::Platform::None;

 protected:
  bool StaysActive(const KWB::PlatformSpecificProperties& record) const override {
    return record.Platform == TargetPlatform;
  }
};

class EnableForPlatforms : public PlatformConditional {
 public:
  std::vector<KWB::Platform> platformsToEnableFor;

 protected:
  bool StaysActive(const KWB::PlatformSpecificProperties& record) const override;
};

// The name tells when the object goes, while the test returns the permission itself, so no
// negation is needed here.
class DisableIfNotAllowedWebLinks : public PlatformConditional {
 protected:
  bool StaysActive(const KWB::PlatformSpecificProperties& record) const override { return record.CanOpenWebBrowser; }
};

class DisableIfNotAllowExit : public PlatformConditional {
 protected:
  bool StaysActive(const KWB::PlatformSpecificProperties& record) const override {
    return record.ShouldAllowExitingGame;
  }
};

class DisableIfNoVideoAdjustSupport : public PlatformConditional {
 protected:
  bool StaysActive(const KWB::PlatformSpecificProperties& record) const override {
    return record.SupportsAdjustingVideoSettings;
  }
};

// Keeps its object only where showing the logo is required; a false flag hides it.
class DisableIfShouldNotShowEngineLogo : public PlatformConditional {
 protected:
  bool StaysActive(const KWB::PlatformSpecificProperties& record) const override {
    return record.MustShowEngineLogoInCreditsScreen;
  }
};
