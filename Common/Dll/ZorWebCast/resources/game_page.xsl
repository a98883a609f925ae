<?xml version="1.0"?>
<!--
  The game page of the webcast: line score, team statistics, the
  play-by-play page in a frame and both sides' player statistics, with the
  players on court shaded; it reloads itself every 30 seconds.

  Written in ISO-8859-1 (characters beyond it as references). Every value
  of the document is outside text and reaches the page only as text,
  escaped by the serializer. A missing table, row or option gives empty
  text or 0; a value that is not a number counts as 0.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="ISO-8859-1" indent="yes"
              doctype-public="-//W3C//DTD HTML 4.0 Transitional//EN"/>

  <xsl:key name="season" match="/Webcast/Database/Tables/Table[@Name='SEASON']/data/row" use="@PLRID"/>
  <xsl:key name="roster" match="/Webcast/Database/Tables/Table[@Name='ROSTERS']/data/row" use="@TMID"/>
  <xsl:key name="periods" match="/Webcast/Database/Tables/Table[@Name='PERIODS']/data/row" use="@TMID"/>
  <xsl:key name="team" match="/Webcast/Database/Tables/Table[@Name='TEAMS']/data/row" use="@TMID"/>

  <xsl:variable name="opts" select="/Webcast/Options"/>
  <xsl:variable name="comps" select="/Webcast/Database/Tables/Table[@Name='COMPETITIONS']/data/row"/>
  <xsl:variable name="match" select="$comps[1]"/>
  <xsl:variable name="vid" select="string($match/@V_TMID)"/>
  <xsl:variable name="hid" select="string($match/@H_TMID)"/>
  <xsl:variable name="vteam" select="key('team', $vid)[1]"/>
  <xsl:variable name="hteam" select="key('team', $hid)[1]"/>
  <xsl:variable name="vrows" select="key('season', key('roster', $vid)/@PLRID)"/>
  <xsl:variable name="hrows" select="key('season', key('roster', $hid)/@PLRID)"/>
  <!-- Kills, errors and attempts of the team statistics count games 1 to 5. -->
  <xsl:variable name="vgames" select="$vrows[@PERIODNUM &gt;= 1 and @PERIODNUM &lt;= 5]"/>
  <xsl:variable name="hgames" select="$hrows[@PERIODNUM &gt;= 1 and @PERIODNUM &lt;= 5]"/>

  <!-- The play-by-play page's file name: "game.htm" gives "game_pbp.htm".
       Always a path, never a scheme such as "javascript:". -->
  <xsl:variable name="pbpName">
    <xsl:variable name="file" select="string($opts/FileName)"/>
    <xsl:variable name="stem">
      <xsl:choose>
        <xsl:when test="contains($file, '.')"><xsl:value-of select="substring-before($file, '.')"/></xsl:when>
        <xsl:otherwise><xsl:value-of select="$file"/></xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:text>./</xsl:text>
    <xsl:call-template name="after-last-backslash">
      <xsl:with-param name="text" select="translate($stem, '/', '\')"/>
    </xsl:call-template>
    <xsl:value-of select="concat('_pbp.', substring-after($file, '.'))"/>
  </xsl:variable>

  <xsl:template match="/">
    <html>
      <head>
        <title>Korvex Webcast</title>
        <style type="text/css">
          body, td, th, div, p { font-family: Arial, Helvetica, sans-serif; font-size: 11px; }
          h1 { font-family: Arial, Helvetica, sans-serif; font-size: 18px; margin: 2px 0px; }
          table.stats { border-collapse: collapse; width: 100%; }
          table.stats td { padding: 1px 4px; border: 1px solid #C0C0C0; }
          tr.head td { font-weight: bold; color: #FFFFFF; background-color: #000088; }
          tr.alt td { background-color: #E0E0E0; }
          tr.ingame td, td.ingame { background-color: aqua; }
          td.num { text-align: right; }
          div.credit { color: #000088; }
        </style>
        <script type="text/javascript">
          function plixReloadLater() { window.setTimeout(function () { window.location.reload(); }, 30000); }
        </script>
      </head>
      <body onload="plixReloadLater()">
        <table width="100%">
          <tr>
            <td width="130">
              <a href="https://www.vantorix.com/"><img src="weblogo.gif" alt="Vantorix" border="0"/></a>
            </td>
            <td>
              <h1><xsl:value-of select="concat($vteam/@TEAMSHORT, ' vs. ', $hteam/@TEAMSHORT)"/></h1>
              <div>Scores, stats and play-by-play updated every 30 seconds.</div>
              <div>
                <xsl:text>Date: </xsl:text>
                <xsl:call-template name="us-date">
                  <xsl:with-param name="value"
                                  select="string($comps[@COMPID = /Webcast/Database/@CompID][1]/@DATE)"/>
                </xsl:call-template>
                <xsl:if test="$opts/FileGenTime">
                  <xsl:value-of select="concat(' (Updated: ', $opts/FileGenTime, ')')"/>
                </xsl:if>
              </div>
            </td>
          </tr>
        </table>
        <table width="100%">
          <tr>
            <td valign="top" width="50%">
              <xsl:call-template name="line-score"/>
              <p>
                <xsl:text>Play-by-Play </xsl:text>
                <a href="{$pbpName}" target="_blank">(Full)</a>
              </p>
              <iframe src="{$pbpName}" width="100%" height="300" frameborder="1"/>
            </td>
            <td valign="top" width="50%">
              <xsl:call-template name="team-stats"/>
            </td>
          </tr>
        </table>
        <table width="100%">
          <tr>
            <td valign="top" width="50%">
              <xsl:call-template name="players">
                <xsl:with-param name="team" select="$vteam"/>
                <xsl:with-param name="side" select="$vid"/>
              </xsl:call-template>
            </td>
            <td valign="top" width="50%">
              <xsl:call-template name="players">
                <xsl:with-param name="team" select="$hteam"/>
                <xsl:with-param name="side" select="$hid"/>
              </xsl:call-template>
            </td>
          </tr>
        </table>
        <table>
          <tr>
            <td class="ingame">Highlight </td>
            <td> = Currently In The Game</td>
          </tr>
        </table>
        <p>
          <xsl:text>Internet Explorer Tip:  Press F11 (or click the View | Full screen menu option)</xsl:text>
          <br/>
          <xsl:text>on your keyboard to switch between full screen webcast and partial screen webcast.</xsl:text>
        </p>
        <hr/>
        <div class="credit">Korvex Webcast by Vantorix</div>
      </body>
    </html>
  </xsl:template>

  <!-- MM/DD/YYYY from the date part of a date-time text. -->
  <xsl:template name="us-date">
    <xsl:param name="value"/>
    <xsl:variable name="date">
      <xsl:choose>
        <xsl:when test="contains($value, 'T')"><xsl:value-of select="substring-before($value, 'T')"/></xsl:when>
        <xsl:otherwise><xsl:value-of select="$value"/></xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:choose>
      <xsl:when test="string-length($date) = 10 and substring($date, 5, 1) = '-' and substring($date, 8, 1) = '-'">
        <xsl:value-of select="concat(substring($date, 6, 2), '/', substring($date, 9, 2), '/', substring($date, 1, 4))"/>
      </xsl:when>
      <xsl:otherwise><xsl:value-of select="$date"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="after-last-backslash">
    <xsl:param name="text"/>
    <xsl:choose>
      <xsl:when test="contains($text, '\')">
        <xsl:call-template name="after-last-backslash">
          <xsl:with-param name="text" select="substring-after($text, '\')"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise><xsl:value-of select="$text"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="pct">
    <xsl:param name="k"/>
    <xsl:param name="e"/>
    <xsl:param name="ta"/>
    <xsl:choose>
      <xsl:when test="$ta = 0">0.000</xsl:when>
      <xsl:otherwise><xsl:value-of select="format-number(($k - $e) div $ta, '#0.000')"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- Score per game: the home team's games, each side's score in it. -->
  <xsl:template name="line-score">
    <xsl:variable name="games" select="key('periods', $hid)"/>
    <table class="stats">
      <tr class="head">
        <td>Score</td>
        <xsl:for-each select="$games">
          <xsl:sort select="@PERIODNUM" data-type="number"/>
          <td class="num"><xsl:value-of select="@PERIODNUM"/></td>
        </xsl:for-each>
      </tr>
      <xsl:call-template name="line-score-row">
        <xsl:with-param name="team" select="$vteam"/>
        <xsl:with-param name="side" select="$vid"/>
        <xsl:with-param name="games" select="$games"/>
      </xsl:call-template>
      <xsl:call-template name="line-score-row">
        <xsl:with-param name="team" select="$hteam"/>
        <xsl:with-param name="side" select="$hid"/>
        <xsl:with-param name="games" select="$games"/>
      </xsl:call-template>
    </table>
  </xsl:template>

  <xsl:template name="line-score-row">
    <xsl:param name="team"/>
    <xsl:param name="side"/>
    <xsl:param name="games"/>
    <tr>
      <td><xsl:value-of select="$team/@ABBREV"/></td>
      <xsl:for-each select="$games">
        <xsl:sort select="@PERIODNUM" data-type="number"/>
        <xsl:variable name="game" select="string(@PERIODNUM)"/>
        <td class="num">
          <xsl:value-of select="number(translate(sum(key('periods', $side)[@PERIODNUM = $game][1]/@SCORE), 'Na', '00'))"/>
        </td>
      </xsl:for-each>
    </tr>
  </xsl:template>

  <xsl:template name="team-stats">
    <xsl:variable name="vcount" select="count(key('periods', $vid))"/>
    <table class="stats">
      <tr class="head">
        <td><xsl:value-of select="$vteam/@TEAMSHORT"/></td>
        <td align="center">Team Stats</td>
        <td><xsl:value-of select="$hteam/@TEAMSHORT"/></td>
      </tr>
      <xsl:call-template name="team-row">
        <xsl:with-param name="caption" select="'Kills'"/>
        <xsl:with-param name="what" select="'kills'"/>
      </xsl:call-template>
      <xsl:call-template name="team-row">
        <xsl:with-param name="caption" select="'Attack %'"/>
        <xsl:with-param name="what" select="'pct'"/>
      </xsl:call-template>
      <xsl:call-template name="team-row">
        <xsl:with-param name="caption" select="'Assists'"/>
        <xsl:with-param name="what" select="'assists'"/>
      </xsl:call-template>
      <xsl:call-template name="team-row">
        <xsl:with-param name="caption" select="'Blocks ( BS - BA )'"/>
        <xsl:with-param name="what" select="'blocks'"/>
      </xsl:call-template>
      <xsl:call-template name="game-rows">
        <xsl:with-param name="game" select="1"/>
        <xsl:with-param name="count" select="$vcount"/>
      </xsl:call-template>
    </table>
  </xsl:template>

  <!-- "Game1" to "Game4" while the visitors have that many games; "Game5"
       only when they have exactly five. -->
  <xsl:template name="game-rows">
    <xsl:param name="game"/>
    <xsl:param name="count"/>
    <xsl:if test="$count &gt;= $game and ($game &lt; 5 or $count = 5)">
      <xsl:call-template name="team-row">
        <xsl:with-param name="caption" select="concat('Game', $game, ' % ( K - E - TA )')"/>
        <xsl:with-param name="what" select="'game'"/>
        <xsl:with-param name="game" select="$game"/>
      </xsl:call-template>
      <xsl:call-template name="game-rows">
        <xsl:with-param name="game" select="$game + 1"/>
        <xsl:with-param name="count" select="$count"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:template>

  <xsl:template name="team-row">
    <xsl:param name="caption"/>
    <xsl:param name="what"/>
    <xsl:param name="game" select="0"/>
    <tr>
      <td class="num">
        <xsl:call-template name="team-figure">
          <xsl:with-param name="rows" select="$vrows"/>
          <xsl:with-param name="games" select="$vgames"/>
          <xsl:with-param name="what" select="$what"/>
          <xsl:with-param name="game" select="$game"/>
        </xsl:call-template>
      </td>
      <td align="center"><xsl:value-of select="$caption"/></td>
      <td class="num">
        <xsl:call-template name="team-figure">
          <xsl:with-param name="rows" select="$hrows"/>
          <xsl:with-param name="games" select="$hgames"/>
          <xsl:with-param name="what" select="$what"/>
          <xsl:with-param name="game" select="$game"/>
        </xsl:call-template>
      </td>
    </tr>
  </xsl:template>

  <!-- One side's figure of the team statistics: `games` are its rows of
       games 1 to 5. -->
  <xsl:template name="team-figure">
    <xsl:param name="rows"/>
    <xsl:param name="what"/>
    <xsl:param name="game"/>
    <xsl:param name="games"/>
    <xsl:choose>
      <xsl:when test="$what = 'kills'"><xsl:value-of select="number(translate(sum($games/@K), 'Na', '00'))"/></xsl:when>
      <xsl:when test="$what = 'pct'">
        <xsl:call-template name="attack">
          <xsl:with-param name="rows" select="$games"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:when test="$what = 'assists'"><xsl:value-of select="number(translate(sum($rows/@ASSIST), 'Na', '00'))"/></xsl:when>
      <xsl:when test="$what = 'blocks'">
        <xsl:variable name="bs" select="number(translate(sum($rows/@BS), 'Na', '00'))"/>
        <xsl:variable name="ba" select="number(translate(sum($rows/@BA), 'Na', '00'))"/>
        <xsl:value-of select="concat(format-number($bs + $ba div 2, '#0.0'), ' ( ', $bs, ' - ', $ba, ' )')"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:variable name="g" select="$games[@PERIODNUM = $game]"/>
        <xsl:variable name="k" select="number(translate(sum($g/@K), 'Na', '00'))"/>
        <xsl:variable name="e" select="number(translate(sum($g/@E), 'Na', '00'))"/>
        <xsl:call-template name="attack">
          <xsl:with-param name="rows" select="$g"/>
        </xsl:call-template>
        <xsl:value-of select="concat(' ( ', $k, ' - ', $e, ' - ', $k + $e + number(translate(sum($g/@OA), 'Na', '00')), ' )')"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The attack percentage over some SEASON rows. -->
  <xsl:template name="attack">
    <xsl:param name="rows"/>
    <xsl:variable name="k" select="number(translate(sum($rows/@K), 'Na', '00'))"/>
    <xsl:variable name="e" select="number(translate(sum($rows/@E), 'Na', '00'))"/>
    <xsl:call-template name="pct">
      <xsl:with-param name="k" select="$k"/>
      <xsl:with-param name="e" select="$e"/>
      <xsl:with-param name="ta" select="$k + $e + number(translate(sum($rows/@OA), 'Na', '00'))"/>
    </xsl:call-template>
  </xsl:template>

  <!-- Columns from GP to BS-BA over some SEASON rows. -->
  <xsl:template name="figures">
    <xsl:param name="rows"/>
    <xsl:param name="gp" select="true()"/>
    <xsl:if test="$gp">
      <td class="num"><xsl:value-of select="number(translate(sum($rows/@PLAYED), 'Na', '00'))"/></td>
    </xsl:if>
    <xsl:variable name="k" select="number(translate(sum($rows/@K), 'Na', '00'))"/>
    <xsl:variable name="e" select="number(translate(sum($rows/@E), 'Na', '00'))"/>
    <td class="num"><xsl:value-of select="$k"/></td>
    <td class="num"><xsl:value-of select="$e"/></td>
    <td class="num"><xsl:value-of select="$k + $e + number(translate(sum($rows/@OA), 'Na', '00'))"/></td>
    <td class="num">
      <xsl:call-template name="attack">
        <xsl:with-param name="rows" select="$rows"/>
      </xsl:call-template>
    </td>
    <td class="num"><xsl:value-of select="number(translate(sum($rows/@ASSIST), 'Na', '00'))"/></td>
    <td class="num">
      <xsl:value-of select="concat(number(translate(sum($rows/@SA), 'Na', '00')), '-', number(translate(sum($rows/@SE), 'Na', '00')))"/>
    </td>
    <td class="num"><xsl:value-of select="number(translate(sum($rows/@RE), 'Na', '00'))"/></td>
    <td class="num"><xsl:value-of select="number(translate(sum($rows/@DIG), 'Na', '00'))"/></td>
    <td class="num">
      <xsl:value-of select="concat(number(translate(sum($rows/@BS), 'Na', '00')), '-', number(translate(sum($rows/@BA), 'Na', '00')))"/>
    </td>
  </xsl:template>

  <!-- One side's player table: every roster entry but the team's own, by
       jersey number; even rows shaded, players on court in aqua. -->
  <xsl:template name="players">
    <xsl:param name="team"/>
    <xsl:param name="side"/>
    <xsl:variable name="roster" select="key('roster', $side)"/>
    <table class="stats">
      <tr class="head">
        <td colspan="12"><xsl:value-of select="$team/@TEAMSHORT"/></td>
      </tr>
      <tr class="head">
        <td>No</td><td>Name</td><td>GP</td><td>K</td><td>E</td><td>TA</td><td>%</td><td>A</td>
        <td>SA-SE</td><td>RE</td><td>DIG</td><td>BS-BA</td>
      </tr>
      <xsl:for-each select="$roster[string(@NUMBER) != 'TM']">
        <xsl:sort select="@NUMBER" data-type="number"/>
        <xsl:variable name="rows" select="key('season', @PLRID)"/>
        <tr>
          <xsl:choose>
            <xsl:when test="$rows[@INGAME = 1]"><xsl:attribute name="class">ingame</xsl:attribute></xsl:when>
            <xsl:when test="position() mod 2 = 0"><xsl:attribute name="class">alt</xsl:attribute></xsl:when>
          </xsl:choose>
          <td><xsl:value-of select="@NUMBER"/></td>
          <td>
            <xsl:value-of select="@LASTNAME"/>
            <xsl:if test="normalize-space(@FIRSTNAME) != ''"><xsl:value-of select="concat(', ', @FIRSTNAME)"/></xsl:if>
          </td>
          <xsl:choose>
            <xsl:when test="$rows[@PLAYED &gt; 0]">
              <xsl:call-template name="figures">
                <xsl:with-param name="rows" select="$rows"/>
              </xsl:call-template>
            </xsl:when>
            <xsl:otherwise>
              <td>-</td><td>-</td><td>-</td><td>-</td><td>-</td><td>-</td><td>-</td><td>-</td><td>-</td><td>-</td>
            </xsl:otherwise>
          </xsl:choose>
        </tr>
      </xsl:for-each>
      <tr class="head">
        <td colspan="3">Totals:</td>
        <xsl:call-template name="figures">
          <xsl:with-param name="rows" select="key('season', $roster/@PLRID)"/>
          <xsl:with-param name="gp" select="false()"/>
        </xsl:call-template>
      </tr>
    </table>
  </xsl:template>
</xsl:stylesheet>
