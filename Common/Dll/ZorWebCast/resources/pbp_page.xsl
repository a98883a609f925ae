<?xml version="1.0"?>
<!--
  The play-by-play page of the webcast: the lines of the "PlayByPlay" tree
  (match, games, rallies, plays) as nested lists, scrolled to the newest
  play once loaded. Written in ISO-8859-1 (characters beyond it as
  references); every line is text, escaped by the serializer.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="ISO-8859-1" indent="yes"
              doctype-public="-//W3C//DTD HTML 4.0 Transitional//EN"/>

  <xsl:template match="/">
    <html>
      <head>
        <title>Korvex Webcast Play-by-Play</title>
        <style type="text/css">
          body, li { font-family: Arial, Helvetica, sans-serif; font-size: 11px; }
          div.credit { color: #000088; }
        </style>
        <script type="text/javascript">
          function plixScrollToEnd() { window.scrollTo(0, document.body.scrollHeight); }
        </script>
      </head>
      <body onload="plixScrollToEnd()">
        <div class="credit">Korvex Webcast by Vantorix</div>
        <hr/>
        <xsl:variable name="pbp" select="/Webcast/PlayByPlay"/>
        <xsl:choose>
          <xsl:when test="not($pbp/*)">
            <p>Play-by-Play Information Is Not Available.</p>
          </xsl:when>
          <xsl:otherwise>
            <ul>
              <xsl:for-each select="$pbp/Competition">
                <li>
                  <xsl:value-of select="DisplayString"/>
                  <xsl:call-template name="level">
                    <xsl:with-param name="items" select="Periods/Period"/>
                  </xsl:call-template>
                </li>
              </xsl:for-each>
            </ul>
          </xsl:otherwise>
        </xsl:choose>
      </body>
    </html>
  </xsl:template>

  <!-- A list of games, rallies or plays, each followed by its own list. -->
  <xsl:template name="level">
    <xsl:param name="items"/>
    <xsl:if test="$items">
      <ul>
        <xsl:for-each select="$items">
          <li>
            <xsl:value-of select="DisplayString"/>
            <xsl:call-template name="level">
              <xsl:with-param name="items" select="Events/Event | Segments/Segment"/>
            </xsl:call-template>
          </li>
        </xsl:for-each>
      </ul>
    </xsl:if>
  </xsl:template>
</xsl:stylesheet>
