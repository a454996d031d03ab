/*
 * Answers the host's smart pre-render call. It allocates the frame's PreRenderData record, hands
 * it to the host with ReleasePreRenderData as its deleter, checks out every control and then the
 * input layer at the current time, and derives the record from the control values and the
 * horizontal downsample factor. On success, the output's result and max result rects grow to cover
 * the input's. CheckedOutParams checks the controls out in kControlFields order and, when it goes
 * out of scope, checks back in each one that succeeded, even after an early failure. ControlsOf
 * reads each definition through the union member that matches the control's declared type.
 */
#include "render/smart_pre_render.h"

#include <array>
#include <cstring>
#include <type_traits>

#include "host/handle_guards.h"
#include "host/handlers.h"
#include "host/suite_cache.h"
#include "render/control_fields.h"
#include "render/pre_render_data.h"

namespace boxwander {
namespace {

bool IsEmpty(const PF_LRect& r) noexcept {
  // Edges are exclusive, so left == right already counts as empty.
  return r.left >= r.right || r.top >= r.bottom;
}

// The controls checked out at one time, each checked back in when this goes.
class CheckedOutParams {
 public:
  explicit CheckedOutParams(const PF_InData& in_data) noexcept : in_data_(in_data) {}
  ~CheckedOutParams() {
    if (in_data_.inter.checkin_param == nullptr) {
      return;
    }
    // Only the entries that checkoutAll flagged are checked in, so after a partial checkout
    // exactly the ones that succeeded go back.
    for (std::size_t i = 0; i < defs_.size(); ++i) {
      if (checked_out_[i]) {
        in_data_.inter.checkin_param(in_data_.effect_ref, &defs_[i]);
      }
    }
  }
  CheckedOutParams(const CheckedOutParams&) = delete;
  CheckedOutParams& operator=(const CheckedOutParams&) = delete;

  // Checks out in the order of kControlFields and stops at the first failure, whose code
  // it returns.
  PF_Err checkoutAll() {
    if (in_data_.inter.checkout_param == nullptr) {
      return PF_Err_BAD_CALLBACK_PARAM;
    }
    for (const ControlFieldOf& control : kControlFields) {
      const ParamIndex index = control.index;
      // defs_ is indexed by host parameter index, not by position in kControlFields, so ControlsOf
      // can read defs[index].
      const auto i = static_cast<std::size_t>(ToInt(index));
      std::memset(&defs_[i], 0, sizeof defs_[i]);
      const PF_Err err =
          in_data_.inter.checkout_param(in_data_.effect_ref, ToInt(index), in_data_.current_time,
                                        in_data_.time_step, in_data_.time_scale, &defs_[i]);
      if (err != PF_Err_NONE) {
        return err;
      }
      // Set only after the host reported success, so a failed checkout is never checked in.
      checked_out_[i] = true;
    }
    return PF_Err_NONE;
  }

  // By parameter index; entry 0 (the layer) is never checked out here.
  const PF_ParamDef* defs() const noexcept { return defs_.data(); }

 private:
  static constexpr std::size_t kCount = static_cast<std::size_t>(ToInt(ParamIndex::Count));
  const PF_InData& in_data_;
  std::array<PF_ParamDef, kCount> defs_{};
  std::array<bool, kCount> checked_out_{};
};

// The value a checked-out definition holds, read as the control's declared type stores it.
template <class T>
T CheckedOutValue(ParamIndex index, const PF_ParamDef& def) {
  const PF_ParamDefUnion& u = def.u;
  if constexpr (std::is_same_v<T, Pixel8>) {
    // Pixel8's members are filled in the order alpha, red, green, blue.
    return Pixel8{u.cd.value.alpha, u.cd.value.red, u.cd.value.green, u.cd.value.blue};
  } else if constexpr (std::is_same_v<T, double>) {
    return u.fs_d.value;
  } else {
    // Int32 fields come from the union member of the declared type: Time is a fixed slider, so 50
    // % reads as fd.value 3276800.
    switch (DeclaredType(index)) {
      case PF_Param_FIX_SLIDER:
        return u.fd.value;
      case PF_Param_POPUP:
        return u.pd.value;
      case PF_Param_CHECKBOX:
        return u.bd.value;
      case PF_Param_PATH:
        return u.path_d.path_id;
      default:  // integer sliders: kControlFields gives every int32 field one of these types
        return u.sd.value;
    }
  }
}

}  // namespace

ControlValues ControlsOf(const PF_ParamDef* defs) {
  ControlValues c;
  for (const ControlFieldOf& control : kControlFields) {
    // VisitField passes a reference to the field, and T is deduced from it, which picks
    // CheckedOutValue's branch.
    VisitField(c, control.field, [&control, defs]<class T>(T& value) {
      value = CheckedOutValue<T>(control.index, defs[ToInt(control.index)]);
    });
  }
  return c;
}

void UnionRect(const PF_LRect& source, PF_LRect& destination) noexcept {
  // An empty destination simply takes the source, and an empty source changes nothing; otherwise
  // the result is the bounding box, so {0,0,10,10} with {5,5,20,8} (left, top, right, bottom)
  // gives {0,0,20,10}.
  if (IsEmpty(destination)) {
    destination = source;
    return;
  }
  if (IsEmpty(source)) {
    return;
  }
  destination.left = source.left < destination.left ? source.left : destination.left;
  destination.top = source.top < destination.top ? source.top : destination.top;
  destination.right = source.right > destination.right ? source.right : destination.right;
  destination.bottom = source.bottom > destination.bottom ? source.bottom : destination.bottom;
}

void ReleasePreRenderData(void* pre_render_data, const PF_InData* in_data) {
  // The record is disposed of only when the host supplies its dispose function.
  if (pre_render_data != nullptr && in_data != nullptr && in_data->utils != nullptr &&
      in_data->utils->host_dispose_handle != nullptr) {
    in_data->utils->host_dispose_handle(static_cast<PF_Handle>(pre_render_data));
  }
}

PF_Err SmartPreRender(PF_InData* in_data, PF_OutData* /*out_data*/, PF_PreRenderExtra* extra) {
  if (extra == nullptr || extra->input == nullptr || extra->output == nullptr ||
      extra->cb == nullptr || extra->cb->checkout_layer == nullptr) {
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  // The request is copied so preserve_rgb_of_zero_alpha can be set without changing the host's
  // input.
  PF_RenderRequest request = extra->input->output_request;
  SuiteCache suites(in_data);

  const PF_HandleSuite1& handles = suites.handleSuite();
  // Until it is released, OwnedHandle disposes of the handle on every early return.
  OwnedHandle handle(handles.host_new_handle(sizeof(PreRenderData)), handles.host_dispose_handle);
  if (!handle) {
    return PF_Err_OUT_OF_MEMORY;
  }
  HandleLock lock(handles, handle.get());
  auto* record = static_cast<PreRenderData*>(lock.data());
  if (record == nullptr) {
    return PF_Err_OUT_OF_MEMORY;  // the handle is disposed of, not leaked
  }
  // Zeroed at once: a record left unfilled by a failure below reads as "no mask".
  std::memset(record, 0, sizeof *record);
  // From here the host owns the record and deletes it through ReleasePreRenderData, even when a
  // later step fails and the record stays zeroed, which means path_id 0 and nothing to draw.
  extra->output->pre_render_data = handle.release();
  extra->output->delete_pre_render_data_func = ReleasePreRenderData;

  CheckedOutParams params(*in_data);
  // The layer is checked out only after every control has been checked out.
  PF_Err err = params.checkoutAll();
  PF_CheckoutResult input{};
  if (err == PF_Err_NONE) {
    request.preserve_rgb_of_zero_alpha = 1;
    err = extra->cb->checkout_layer(in_data->effect_ref, 0, 0, &request, in_data->current_time,
                                    in_data->time_step, in_data->time_scale, &input);
  }
  if (err == PF_Err_NONE) {
    // A null pow is replaced by std::pow inside DerivePreRenderData.
    const PowFn pow = in_data->utils != nullptr ? in_data->utils->ansi.pow : nullptr;
    *record = DerivePreRenderData(ControlsOf(params.defs()), in_data->downsample_x.num,
                                  in_data->downsample_x.den, pow);
    // The rects are widened only on success.
    UnionRect(input.result_rect, extra->output->result_rect);
    UnionRect(input.max_result_rect, extra->output->max_result_rect);
  }
  // The params destructor checks the controls back in after this return.
  return err;
}

}  // namespace boxwander
