-- Shared by the real-time checks: a second track recording what the plug-in track sends, armed,
-- with recording enabled; and, when the take is over, the project saved with it.
local capture = {}

function capture.arm (song)
  song:to_track ():rec_enable_control ():set_value (0, PBD.GroupControlDisposition.NoGroup)
  local track = Session:new_audio_track (2, 2, nil, 1, "Capture", ARDOUR.PresentationInfo.max_order,
                                         ARDOUR.TrackMode.Normal, false, false):front ()
  local input = track:to_route ():input ()
  input:disconnect_all (nil)
  for c = 0, 1 do
    assert (input:audio (c):connect (song:output ():audio (c):name ()) == 0, "could not connect the capture")
  end
  track:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
  Session:maybe_enable_record (false)
  sleep (0.5)
  return track
end

function capture.finish (track)
  Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
  sleep (0.5)
  track:rec_enable_control ():set_value (0, PBD.GroupControlDisposition.NoGroup)
  Session:save_state ("", false, false, false, false, false)
  print ("recorded")
  close_session ()
end

return capture
