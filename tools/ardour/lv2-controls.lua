-- What Ardour shows of the LV2 plug-in's controls: with "create", a new project with the plug-in
-- on a track, Mix set to 100 % through the host, saved; with "reopen", the same project loaded again.
-- Prints each control's kind (switch or continuous), the automation lane's interpolation and the
-- value the host shows.
local mode, dir, uri = arg[1], arg[2], arg[3]
local backend = AudioEngine:set_backend ("None (Dummy)", "ardour", "")
backend:set_buffer_size (256)
local plugin
if mode == "create" then
  assert (create_session (dir, "lv2", 48000), "could not create " .. dir)
  local track = Session:new_audio_track (2, 2, nil, 1, "Song", ARDOUR.PresentationInfo.max_order,
                                         ARDOUR.TrackMode.Normal, true, false):front ()
  plugin = ARDOUR.LuaAPI.new_plugin (Session, uri, ARDOUR.PluginType.LV2, "")
  assert (not plugin:isnil (), "Ardour does not know the LV2 " .. uri)
  assert (track:to_route ():add_processor_by_index (plugin, 0, nil, true) == 0)
else
  assert (load_session (dir, "lv2"), "could not load " .. dir)
  plugin = Session:route_by_name ("Song"):nth_plugin (0)
end
sleep (1.5)

-- Evoral's ControlList::InterpolationStyle, in its order
local interpolations = { [0] = "discrete", "linear", "curved", "logarithmic", "exponential" }
local automatable = plugin:to_automatable ()
for parameter in automatable:all_automatable_params ():iter () do
  local control = automatable:automation_control (parameter, false)
  local desc = control:desc ()
  local name = control:name ()
  if name ~= "hidden" then print (string.format ("%s: %s, %s lane, range %g..%g, shows %g", name,
         desc.toggled and "switch" or "continuous",
         interpolations[control:alist ():interpolation ()] or "unknown",
         desc.lower, desc.upper, control:get_value ())) end
  if mode == "create" and name == "Mix" then
    control:set_value (100.0, PBD.GroupControlDisposition.NoGroup)
  end
end
if mode == "create" then
  sleep (0.3)
  Session:save_state ("", false, false, false, false, false)
end
close_session ()
print ("done")
